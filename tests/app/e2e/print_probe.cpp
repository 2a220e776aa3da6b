// Prints a printout's pages as a line printer prints them, or a PDF's pages
// as poppler finds their words on the sheet (the same grid), in one form:
// UTF-8 lines, each page ended by a form feed line. The end-to-end tests
// compare the two.
//   velmora_print_probe printout FILE | pdf FILE.pdf | available
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/linux/paper_size.h"
#include "tests/support/pdf_reading.h"

int main(int argc, char** argv) {
    using namespace velmora;
    if (argc == 2 && std::string(argv[1]) == "available") {
        const std::string problem = platform::pdf_problem();
        if (!problem.empty()) std::cerr << problem << "\n";
        return problem.empty() ? 0 : 1;
    }
    if (argc != 3) {
        std::cerr << "usage: velmora_print_probe printout FILE | pdf FILE.pdf | available\n";
        return 2;
    }
    const std::string what = argv[1];
    testing::TextPages pages;
    if (what == "printout") {
        std::ifstream in(argv[2], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        pages = testing::as_utf8(platform::read_as_line_printer(
            {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
    } else if (what == "pdf") {
        pages = testing::pdf_grid(argv[2], platform::pdf_layout(platform::system_paper()));
    } else {
        std::cerr << "velmora_print_probe: printout or pdf, not " << what << "\n";
        return 2;
    }
    for (const auto& page : pages) {
        for (const auto& line : page) std::cout << line << "\n";
        std::cout << "\f\n";
    }
    return 0;
}
