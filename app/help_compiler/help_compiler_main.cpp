/*
 * Reads the source whole, parses it, encodes the topics and replaces the output file in one step
 * at the end. The exit status is 2 for wrong arguments, 1 for a failed read, parse or write, and 0
 * on success.
 */
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "app/help_compiler/help_source.h"
#include "app/help_compiler/help_writer.h"

// velmora-help SOURCE OUTPUT: compiles a help source text into a help file.
int main(int argc, char** argv) {
    using namespace velmora::help_compiler;
    if (argc != 3) {
        std::cerr << "Usage: velmora-help SOURCE.txt OUTPUT.HLP\n";
        return 2;
    }
    const std::string source_path = argv[1], output_path = argv[2];
    std::ifstream in(source_path, std::ios::binary);
    if (!in) {
        std::cerr << "velmora-help: cannot read " << source_path << "\n";
        return 1;
    }
    const std::string source((std::istreambuf_iterator<char>(in)), {});
    const auto parsed = parse_help_source(source);
    if (const auto* error = std::get_if<SourceError>(&parsed)) {
        std::cerr << source_path << ":" << error->line << ": " << error->message << "\n";
        return 1;
    }
    const auto bytes = write_help_file(std::get<std::vector<Topic>>(parsed));
    // Written beside the target first, so a failed write leaves an existing help file as it was.
    // The inner block closes the stream before the rename.
    const std::string temporary = output_path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing brings out errors that buffering would hide, a failed open included.
        if (!out.flush()) {
            std::cerr << "velmora-help: cannot write " << temporary << "\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output_path.c_str()) != 0) {
        std::cerr << "velmora-help: cannot write " << output_path << "\n";
        return 1;
    }
    return 0;
}
