/*
 * Runs shell commands and parses their text output, keeping no state between calls. A tool that
 * fails simply yields no text, which the callers turn into -1, an empty string, false or no pages.
 * Two paths lead to the same TextPages form: as_utf8() from the line printer's pages and
 * pdf_grid() from a finished PDF, so that tests can compare them. pdf_grid() drops trailing spaces
 * and trailing blank lines, whereas as_utf8() keeps lines as they are.
 */
#pragma once
// Reads PDF printouts back with poppler's tools (pdftotext, pdfinfo,
// pdffonts), for tests that compare them with the printout's text.
#include <stdio.h>

#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "platform/linux/cp437.h"
#include "platform/linux/line_printer.h"
#include "platform/linux/pdf_pages.h"

namespace velmora::testing {

// What the command wrote on its standard output.
inline std::string command_output(const std::string& command) {
    std::string out;
    // If the pipe can't be opened the result is empty. The exit status is dropped, so a failed
    // command looks like one that printed nothing.
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// `command -v` prints one line for each tool it finds, so the count is 3 only when all of them are
// there.
inline bool poppler_installed() {
    return command_output("for t in pdftotext pdfinfo pdffonts; do command -v $t; done | wc -l") == "3\n";
}

// Keeps the shell from splitting or expanding the path, which must not contain a single quote
// itself.
inline std::string quoted(const std::string& path) { return "'" + path + "'"; }

// A line printer's pages as UTF-8 lines.
using TextPages = std::vector<std::vector<std::string>>;

inline TextPages as_utf8(const std::vector<platform::PrintedPage>& pages) {
    TextPages out;
    for (const auto& page : pages) {
        out.emplace_back();
        for (const std::string& line : page.lines) {
            std::string text;
            // The cast comes first because char may be signed, and codes from 0x80 up would turn
            // negative.
            for (char c : line) text += platform::cp437_to_utf8(static_cast<std::uint8_t>(c));
            out.back().push_back(text);
        }
    }
    return out;
}

inline std::string html_text(std::string s) {
    // The ampersand has to come last: "&amp;lt;" stands for the text "&lt;", and decoding it first
    // would turn that into "<".
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1)) s.replace(at, std::strlen(from), to);
    return s;
}

// The PDF's words put back into the 66 x 80 grid of the layout, by where
// pdftotext -bbox finds them: every page, every line, every column.
inline TextPages pdf_grid(const std::string& path, const platform::PdfLayout& layout) {
    const std::string html = command_output("pdftotext -bbox " + quoted(path) + " -");
    TextPages pages;
    std::vector<std::vector<std::string>> cells;  // one page's lines of cells
    const auto flush = [&] {
        std::vector<std::string> lines;
        for (const auto& row : cells) {
            std::string line;
            for (const auto& cell : row) line += cell.empty() ? " " : cell;
            // For a blank line the search finds nothing and returns npos; adding 1 wraps it to 0,
            // so the line becomes empty.
            lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
        }
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        // A page without words is added too, as an empty entry, so later pages keep their numbers.
        pages.push_back(lines);
        cells.clear();
    };
    static const std::regex item(R"re(<page |</page>|<word xMin="([-\d.]+)" yMin="([-\d.]+)"[^>]*>([^<]*)</word>)re");
    bool in_page = false;
    for (std::sregex_iterator it(html.begin(), html.end(), item), end; it != end; ++it) {
        const std::string m = (*it)[0];
        if (m == "<page ") {
            in_page = true;
            continue;
        }
        if (m == "</page>") {
            if (in_page) flush();
            in_page = false;
            continue;
        }
        // Rounding absorbs small shifts of up to half a cell. With a left of 36 and an advance of
        // 7.2, an xMin of 50.5 gives 2.01 and so column 2.
        const auto column = static_cast<long>(std::lround((std::stod((*it)[1]) - layout.left) / layout.column_advance));
        const auto row = static_cast<long>(std::lround((std::stod((*it)[2]) - layout.top) / layout.line_pitch));
        if (column < 0 || row < 0) continue;
        const std::string word = html_text((*it)[3]);
        if (cells.size() <= static_cast<std::size_t>(row)) cells.resize(row + 1);
        // Taken only after the resize above, which may move the rows and would leave an earlier
        // reference dangling.
        auto& line = cells[row];
        std::size_t at = 0;
        for (long c = column; at < word.size(); ++c) {
            // Gathers one UTF-8 character by taking in the continuation bytes (binary 10xxxxxx)
            // after its first byte: C3 A9 is two bytes but fills one cell.
            std::size_t len = 1;
            while (at + len < word.size() && (static_cast<unsigned char>(word[at + len]) & 0xC0) == 0x80) ++len;
            if (line.size() <= static_cast<std::size_t>(c)) line.resize(c + 1);
            line[c] = word.substr(at, len);
            at += len;
        }
    }
    return pages;
}

// "Pages:" and "Page size:" of pdfinfo.
inline int pdf_pages(const std::string& path) {
    // Without a "Pages:" line, as when pdfinfo fails, the result is -1, which no real count can
    // equal.
    const std::string info = command_output("pdfinfo " + quoted(path));
    std::smatch m;
    return std::regex_search(info, m, std::regex(R"re(Pages:\s+(\d+))re")) ? std::stoi(m[1]) : -1;
}

inline std::string pdf_page_size(const std::string& path) {
    const std::string info = command_output("pdfinfo " + quoted(path));
    std::smatch m;
    return std::regex_search(info, m, std::regex(R"re(Page size:\s+([^\n]*))re")) ? std::string(m[1]) : "";
}

// Every font of the PDF is embedded (pdffonts' "emb" column).
inline bool pdf_fonts_embedded(const std::string& path) {
    const std::string fonts = command_output("pdffonts " + quoted(path));
    std::size_t lines = 0, embedded = 0;
    std::size_t at = 0;
    // Skips the two heading lines of the table, which would otherwise count as fonts that are not
    // embedded.
    for (int skip = 0; skip < 2 && at != std::string::npos; ++skip) at = fonts.find('\n', at) + 1;
    while (at < fonts.size()) {
        const std::size_t end = fonts.find('\n', at);
        const std::string line = fonts.substr(at, end - at);
        if (!line.empty()) {
            ++lines;
            // Anchored at the line's end, so spaces in a font's name or type do no harm. An ending
            // of "yes yes no 12 0" counts as embedded, "no yes no 12 0" does not.
            if (std::regex_search(line, std::regex(R"re(\s+yes\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$)re"))) ++embedded;
        }
        at = end == std::string::npos ? fonts.size() : end + 1;
    }
    // An empty table gives false, so a PDF that could not be read does not pass as embedded.
    return lines > 0 && embedded == lines;
}

}  // namespace velmora::testing
