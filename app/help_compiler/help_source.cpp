/*
 * Turns a help source text into topics whose windows are fully laid out as cells. parse walks the
 * lines and collects the directives of the open topic in a Draft; the next topic or the end of the
 * source makes Draft::finish check them and draw the window. Links are checked against the defined
 * names last, when all of these are known. The first error throws a Failure from wherever it is
 * found, and parse_help_source turns it into a SourceError with its line number.
 */
#include "app/help_compiler/help_source.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

#include "platform/linux/cp437.h"

namespace velmora::help_compiler {

namespace {

struct Failure {
    int line;
    std::string message;
};

// Being noreturn, it lets callers go on after a check as if the condition held, with no return
// value to pass up.
[[noreturn]] void fail(int line, std::string message) { throw Failure{line, std::move(message)}; }

constexpr std::string_view kReturn = "RETURN";
constexpr std::size_t kNameLength = 8;
// The writer stores the number of placed links plus one in a single byte, so 254 is the most that
// fits.
constexpr int kMaxLinks = 254;

std::vector<std::string> split_lines(std::string_view source) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The test includes the end position, so a text that ends in a newline yields one more empty
    // line, which is dropped after the loop. "a\r\nb\n" becomes "a", "b" and "", then "a" and "b";
    // an empty source gives no lines.
    while (start <= source.size()) {
        auto end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        std::string line(source.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Words separated by blanks; "a quoted text" is one word (without its quotes).
std::vector<std::string> words_of(const std::string& line, int number) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            const auto close = line.find('"', i + 1);
            if (close == std::string::npos) fail(number, "a quoted text without its closing quote");
            words.push_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        const auto end = line.find_first_of(" \t", i);
        words.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? line.size() : end;
    }
    return words;
}

// UTF-8 to code page 437.
std::string to_cp437(const std::string& text, int line) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        char32_t c = b;
        int extra = 0;
        if (b >= 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else if (b >= 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if (b >= 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if (b >= 0x80) {
            fail(line, "the text is not UTF-8");
        }
        // The whole sequence must lie inside the text before the loop reads its remaining bytes.
        if (i + static_cast<std::size_t>(extra) >= text.size() && extra > 0) fail(line, "the text is not UTF-8");
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) fail(line, "the text is not UTF-8");
            c = (c << 6) | (next & 0x3F);
        }
        i += static_cast<std::size_t>(extra) + 1;
        if (c == '\t') fail(line, "a tab in the text (use spaces)");
        const auto byte = platform::unicode_to_cp437(c);
        if (!byte) fail(line, "a character that code page 437 does not have");
        out += static_cast<char>(*byte);
    }
    return out;
}

// The whole word must be a number, so "12x" fails, and so does "0x" alone, which is too short to
// count as hexadecimal. A value too large for int is reported as not a number. Callers cast the
// result to a byte where they pass 0 and 255 as the limits.
int number(const std::string& word, int line, int low, int high, const char* what) {
    int value = 0;
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const char* first = word.data() + (hex ? 2 : 0);
    const char* last = word.data() + word.size();
    const auto [end, error] = std::from_chars(first, last, value, hex ? 16 : 10);
    if (word.empty() || error != std::errc() || end != last) fail(line, std::string(what) + " is not a number: " + word);
    if (value < low || value > high)
        fail(line, std::string(what) + " " + word + " is outside " + std::to_string(low) + ".." + std::to_string(high));
    return value;
}

// Definitions, links and 'next' all pass through here, so names match whatever their case: "Main"
// and "MAIN" are the same topic.
std::string topic_name(const std::string& word, int line) {
    if (word.empty() || word.size() > kNameLength) fail(line, "a topic name has 1 to 8 characters: " + word);
    std::string name;
    for (char c : word) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            fail(line, "a topic name has letters, digits and '_': " + word);
        name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return name;
}

// A stretch of one row to be given a colour or a control byte. It is held back with its source
// line because the window size may be stated after it.
struct Run {
    int row, column, width;
    std::uint8_t value;
    bool control;
    int line;
};
// A link waiting for the layout. When words is set, finish fills in the row, column and width from
// the text.
struct LinkEntry {
    Link link;
    std::string words;  // empty: placed by row and column
    int line;
};

// What the source says of one topic; laid out when the topic ends.
struct Draft {
    Topic topic;
    bool sized = false;
    std::uint8_t colour = 0x07;
    int frame = 0;  // 0 none, 1 single, 2 double
    std::string title;
    std::vector<std::string> text;
    // Line of the 'text' directive, 0 while there is none. Text row r, counted from 0, stands on
    // source line text_line + 1 + r.
    int text_line = 0;
    std::vector<Run> runs;
    std::vector<LinkEntry> links;
    std::string next;
    int next_line = 0;

    // Needs frame to be 1 or 2 and the cells to be allocated. The edges run the full length of the
    // sides, so the corners are put after them, and the title goes last over the top edge.
    void draw_frame() {
        static constexpr unsigned char kLines[2][6] = {{0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},
                                                       {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC}};
        const unsigned char* g = kLines[frame - 1];
        const int h = topic.height, w = topic.width;
        for (int c = 0; c < w; ++c) {
            put(1, c + 1, g[1]);
            put(h, c + 1, g[1]);
        }
        for (int r = 0; r < h; ++r) {
            put(r + 1, 1, g[3]);
            put(r + 1, w, g[3]);
        }
        put(1, 1, g[0]);
        put(1, w, g[2]);
        put(h, 1, g[4]);
        put(h, w, g[5]);
        if (title.empty()) return;
        std::string t(1, ' ');
        // In a 20-column window the title is cut to 16 characters; with its two blanks it fills
        // columns 2 to 19 and leaves the corners. "HELP" makes 6 characters, starts at (20 - 6) /
        // 2 = 7 and so covers columns 8 to 13.
        t.append(title, 0, static_cast<std::size_t>(std::max(0, w - 4)));
        t.push_back(' ');
        const int at = (w - static_cast<int>(t.size())) / 2;
        for (std::size_t i = 0; i < t.size(); ++i) put(1, at + 1 + static_cast<int>(i), static_cast<unsigned char>(t[i]));
    }
    // Rows and columns count from 1 and are not checked here: row 2, column 3 of a window 10 wide
    // is cell 12.
    void put(int row, int column, unsigned char ch) {
        topic.characters[static_cast<std::size_t>((row - 1) * topic.width + column - 1)] = ch;
    }
    // Only the far edges are tested, since rows, columns and widths are at least 1 by the time
    // they get here. In 80 columns a width of 6 fits at column 75, a width of 7 does not.
    void check_place(int row, int column, int width, int line) const {
        if (row > topic.height || column > topic.width || column + width - 1 > topic.width)
            fail(line, "the place lies outside the " + std::to_string(topic.height) + " x " +
                           std::to_string(topic.width) + " window");
    }

    // Call it once per draft, because it appends to topic.links. The size is checked first, then
    // the cells are filled, and the frame, text, runs and links follow in that order.
    Topic finish() {
        if (!sized) fail(topic.line, "topic " + topic.name + " has no size");
        // Moves the text one row and column inward when there is a frame. Places given by number
        // are not moved, so for them row 1 is the frame itself.
        const int inset = frame != 0 ? 1 : 0;
        const int inner_height = topic.height - 2 * inset, inner_width = topic.width - 2 * inset;
        if (inner_height < 1 || inner_width < 1) fail(topic.line, "the window is too small for its frame");
        const auto cells = static_cast<std::size_t>(topic.height * topic.width);
        topic.characters.assign(cells, ' ');
        topic.colours.assign(cells, colour);
        topic.controls.assign(cells, 0);
        if (frame != 0) draw_frame();
        if (static_cast<int>(text.size()) > inner_height)
            fail(text_line, "the text has " + std::to_string(text.size()) + " lines; the window holds " +
                                std::to_string(inner_height));
        for (std::size_t r = 0; r < text.size(); ++r) {
            if (static_cast<int>(text[r].size()) > inner_width)
                fail(text_line + 1 + static_cast<int>(r), "the line is longer than the window's " +
                                                               std::to_string(inner_width) + " columns");
            for (std::size_t c = 0; c < text[r].size(); ++c)
                put(static_cast<int>(r) + 1 + inset, static_cast<int>(c) + 1 + inset,
                    static_cast<unsigned char>(text[r][c]));
        }
        // Runs apply in source order, so a later one wins where two of the same kind overlap.
        for (const Run& run : runs) {
            check_place(run.row, run.column, run.width, run.line);
            for (int c = 0; c < run.width; ++c) {
                const auto i = static_cast<std::size_t>((run.row - 1) * topic.width + run.column - 1 + c);
                (run.control ? topic.controls : topic.colours)[i] = run.value;
            }
        }
        // The link of 'next' has to be the topic's sole link: the writer recognises the unplaced
        // form by a list of exactly one.
        if (!next.empty() && !links.empty()) fail(next_line, "a topic with 'next' has no other links");
        if (!next.empty()) topic.links.push_back(Link{false, 0, 0, 0, 0, 0, ' ', next});
        for (LinkEntry& entry : links) {
            if (!entry.words.empty()) {
                bool found = false;
                // Takes the topmost line that has the words, and the leftmost match in it; words
                // split over two lines are not found. With a frame, a match at position 4 of the
                // first text line gives row 2, column 6.
                for (std::size_t r = 0; r < text.size() && !found; ++r) {
                    const auto at = text[r].find(entry.words);
                    if (at == std::string::npos) continue;
                    entry.link.row = static_cast<int>(r) + 1 + inset;
                    entry.link.column = static_cast<int>(at) + 1 + inset;
                    entry.link.width = static_cast<int>(entry.words.size());
                    found = true;
                }
                if (!found) fail(entry.line, "the text has no \"" + entry.words + "\" to link");
            }
            check_place(entry.link.row, entry.link.column, entry.link.width, entry.line);
            topic.links.push_back(entry.link);
        }
        if (static_cast<int>(links.size()) > kMaxLinks) fail(topic.line, "more than 254 links");
        return topic;
    }
};

// link "WORDS" TOPIC [letter C] [colour A]  |  link ROW COLUMN WIDTH TOPIC [...]
LinkEntry read_link(const std::vector<std::string>& w, int line, bool quoted_first, const std::string& cp437_words) {
    LinkEntry entry{Link{}, {}, line};
    std::size_t i = 1;
    if (quoted_first) {
        if (cp437_words.empty()) fail(line, "a link over no text");
        entry.words = cp437_words;
        i = 2;
    } else {
        if (w.size() < 5) fail(line, "link wants a quoted text or ROW COLUMN WIDTH, then a topic");
        entry.link.row = number(w[1], line, 1, 25, "the row");
        entry.link.column = number(w[2], line, 1, 80, "the column");
        entry.link.width = number(w[3], line, 1, 80, "the width");
        i = 4;
    }
    if (i >= w.size()) fail(line, "link wants the topic it leads to");
    entry.link.topic = topic_name(w[i++], line);
    entry.link.flags = 0x02;  // reverse of the colour on the screen
    // Options come in pairs of keyword and value, in either order; a repeated one replaces the
    // earlier. Giving a colour also replaces the reverse flag set above.
    while (i < w.size()) {
        if (w[i] == "letter" && i + 1 < w.size() && w[i + 1].size() == 1 &&
            static_cast<unsigned char>(w[i + 1][0]) > ' ' && static_cast<unsigned char>(w[i + 1][0]) < 0x7F) {
            char c = w[i + 1][0];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            entry.link.letter = static_cast<std::uint8_t>(c);
        } else if (w[i] == "colour" && i + 1 < w.size()) {
            entry.link.colour = static_cast<std::uint8_t>(number(w[i + 1], line, 0, 255, "the colour"));
            entry.link.flags = 0x01;
        } else {
            fail(line, "after the topic a link takes 'letter C' and 'colour ATTRIBUTE': " + w[i]);
        }
        i += 2;
    }
    return entry;
}

std::vector<Topic> parse(std::string_view source) {
    const std::vector<std::string> lines = split_lines(source);
    std::vector<Topic> topics;
    std::map<std::string, int> defined;
    std::optional<Draft> draft;
    const auto finish = [&] {
        if (draft) topics.push_back(draft->finish());
        draft.reset();
    };
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const int line = static_cast<int>(n) + 1;
        const std::vector<std::string> w = words_of(lines[n], line);
        // Text lines never reach this test, as the 'text' branch consumes them; there a '#' or an
        // empty line is kept as content.
        if (w.empty() || w[0].starts_with('#')) continue;
        const std::string& d = w[0];
        if (d == "topic") {
            if (w.size() != 2) fail(line, "topic wants one name");
            finish();
            draft.emplace();
            draft->topic.name = topic_name(w[1], line);
            draft->topic.line = line;
            // emplace leaves an existing entry alone, so the message can still name the line of
            // the first definition.
            if (!defined.emplace(draft->topic.name, line).second)
                fail(line, "topic " + draft->topic.name + " is defined twice (first on line " +
                               std::to_string(defined[draft->topic.name]) + ")");
            continue;
        }
        if (!draft) fail(line, "'" + d + "' before the first topic");
        Draft& t = *draft;
        if (d == "size") {
            if (w.size() != 3) fail(line, "size wants HEIGHT WIDTH");
            t.topic.height = number(w[1], line, 1, 25, "the height");
            t.topic.width = number(w[2], line, 1, 80, "the width");
            t.sized = true;
        } else if (d == "at") {
            if (w.size() != 3) fail(line, "at wants ROW COLUMN");
            t.topic.row = number(w[1], line, 1, 25, "the row");
            t.topic.column = number(w[2], line, 1, 80, "the column");
            t.topic.fixed = true;
        } else if (d == "colour") {
            if (w.size() != 2) fail(line, "colour wants one attribute");
            t.colour = static_cast<std::uint8_t>(number(w[1], line, 0, 255, "the colour"));
        } else if (d == "frame") {
            if (w.size() < 2 || w.size() > 3 || (w[1] != "single" && w[1] != "double"))
                fail(line, "frame wants single or double, and a title");
            t.frame = w[1] == "single" ? 1 : 2;
            t.title = w.size() == 3 ? to_cp437(w[2], line) : "";
        } else if (d == "text") {
            if (w.size() != 1) fail(line, "text stands alone on its line");
            if (t.text_line != 0) fail(line, "a second text for topic " + t.topic.name);
            t.text_line = line;
            for (++n; n < lines.size() && lines[n] != "end"; ++n)
                t.text.push_back(to_cp437(lines[n], static_cast<int>(n) + 1));
            if (n == lines.size()) fail(line, "the text has no 'end'");
        } else if (d == "paint" || d == "control") {
            if (w.size() != 5) fail(line, d + " wants ROW COLUMN WIDTH VALUE");
            t.runs.push_back(Run{number(w[1], line, 1, 25, "the row"), number(w[2], line, 1, 80, "the column"),
                                 number(w[3], line, 1, 80, "the width"),
                                 static_cast<std::uint8_t>(number(w[4], line, 0, 255, "the value")), d == "control",
                                 line});
        } else if (d == "link") {
            // Looks at the raw line because words_of has removed the quotes, and a quoted text
            // could itself be a number.
            const auto first = lines[n].find_first_not_of(" \t", lines[n].find("link") + 4);
            const bool quoted = first != std::string::npos && lines[n][first] == '"';
            t.links.push_back(read_link(w, line, quoted, quoted ? to_cp437(w[1], line) : ""));
        } else if (d == "next") {
            if (w.size() != 2) fail(line, "next wants one topic");
            t.next = topic_name(w[1], line);
            t.next_line = line;
        } else {
            fail(line, "unknown directive '" + d + "'");
        }
    }
    // The last topic has no following 'topic' directive to close it.
    finish();
    if (topics.empty()) fail(static_cast<int>(lines.size()), "the source defines no topic");
    // Checked after all topics are read, so a link may lead to a topic defined further down. The
    // line reported is that of the topic holding the link.
    for (const Topic& t : topics)
        for (const Link& l : t.links)
            if (l.topic != kReturn && defined.count(l.topic) == 0)
                fail(t.line, "topic " + t.name + " links to " + l.topic + ", which is not defined");
    return topics;
}

}  // namespace

std::variant<std::vector<Topic>, SourceError> parse_help_source(std::string_view source) {
    try {
        return parse(source);
    } catch (const Failure& f) {
        return SourceError{f.line, f.message};
    }
}

}  // namespace velmora::help_compiler
