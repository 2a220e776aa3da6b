/*
 * Turns a command tail into nine option slots and the slots into run settings. The tail is split
 * into arguments, which then claim slots in three passes: switches after a slash, letter=value
 * pairs, and the remaining arguments by position. The order matters, because each pass marks what
 * it consumed and positional arguments fill only slots still unset. options_from_slots reads the
 * slots afterwards, where a single blank means a switch given without a value and an empty text
 * means the default.
 */
#include "engine/frame/command_line.h"

#include <cctype>
#include <vector>

namespace velmora::frame {

namespace {

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string cut(std::string s) {
    if (s.size() > kSlotWidth) s.resize(kSlotWidth);
    return s;
}

// Splits the tail into arguments; nullopt on the 19th.
std::optional<std::vector<std::string>> split(std::string_view tail) {
    // "a,,b" gives "a", "" and "b". Quotes keep blanks and commas together, and a comma at the
    // very end adds no empty argument.
    std::vector<std::string> args;
    std::size_t i = 0;
    const std::size_t n = tail.size();
    while (true) {
        while (i < n && tail[i] == ' ') ++i;
        if (i >= n) break;
        std::string arg;
        if (tail[i] == ',') {
            ++i;  // a comma where an argument begins is an empty argument
        } else {
            while (i < n && tail[i] != ' ' && tail[i] != ',') {
                if (tail[i] == '"') {
                    ++i;
                    while (i < n && tail[i] != '"') arg += tail[i++];
                    if (i < n) ++i;  // the closing quote ends the argument
                    break;
                }
                arg += tail[i++];
            }
            if (i < n && tail[i] == ',') ++i;  // a comma ends an argument
        }
        // Tested before adding, so 18 arguments pass and one more rejects the whole tail.
        if (args.size() == kMaxArguments) return std::nullopt;
        args.push_back(std::move(arg));
    }
    return args;
}

}  // namespace

const std::string& ParameterSlots::operator[](char letter) const {
    const auto at = kSlotLetters.find(upper(letter));
    // A letter that names no slot reads the first one, X.
    return text[at == std::string_view::npos ? 0 : at];
}

std::optional<ParameterSlots> parse_command_tail(std::string_view raw) {
    // Only the first 127 characters count. Control characters become blanks, so a tab separates
    // arguments.
    std::string tail(raw.substr(0, 127));
    for (char& c : tail)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    auto args = split(tail);
    if (!args) return std::nullopt;

    std::array<std::optional<std::string>, 9> slot;
    std::vector<bool> consumed(args->size(), false);

    for (std::size_t a = 0; a < args->size(); ++a) {
        const std::string& arg = (*args)[a];
        if (arg.empty() || arg[0] != '/') continue;
        consumed[a] = true;
        // One argument can set several slots: "/BE" puts a blank in both B and E.
        for (std::size_t s = 0; s < 9; ++s)
            for (std::size_t k = 1; k < arg.size(); ++k)
                if (upper(arg[k]) == kSlotLetters[s]) slot[s] = " ";
    }
    for (std::size_t s = 0; s < 9; ++s) {
        for (std::size_t a = 0; a < args->size(); ++a) {
            const std::string& arg = (*args)[a];
            // Only the first letter is looked at: "Beep=N" sets B. A later pair for the same
            // letter replaces the earlier one, and a pair also replaces a switch.
            if (consumed[a] || arg.empty() || upper(arg[0]) != kSlotLetters[s]) continue;
            const auto eq = arg.find('=');
            if (eq == std::string::npos) continue;
            consumed[a] = true;
            const std::string value = arg.substr(eq + 1);
            slot[s] = value.empty() ? std::string(" ") : cut(value);
        }
    }
    std::size_t next = 0;
    // "foo V=5 bar" puts foo in X, skips V and puts bar in B. An empty argument takes its slot
    // too, which is how a comma passes over one.
    for (std::size_t a = 0; a < args->size(); ++a) {
        if (consumed[a]) continue;
        while (next < 9 && slot[next]) ++next;
        // Arguments left when all nine slots are set are dropped.
        if (next == 9) break;
        slot[next] = cut((*args)[a]);
    }

    ParameterSlots result;
    for (std::size_t s = 0; s < 9; ++s) {
        result.text[s] = slot[s].value_or("");
        if (!result.text[s].empty()) result.count = static_cast<int>(s + 1);
    }
    return result;
}

namespace {

bool yes(const std::string& s) { return !s.empty() && (s[0] == 'Y' || s[0] == 'y'); }
// A blank counts as no here but as on in on_flag, so "/B" turns the beep off while "/E" turns the
// enhanced keyboard on.
bool no(const std::string& s) { return !s.empty() && (s[0] == 'N' || s[0] == 'n' || s[0] == ' '); }
bool on_flag(const std::string& s) { return yes(s) || (!s.empty() && s[0] == ' '); }

}  // namespace

RunOptions options_from_slots(const ParameterSlots& slots) {
    RunOptions o;
    const std::string& v = slots['V'];
    if (!v.empty()) {
        long minutes = 0;
        std::size_t i = 0;
        while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
        // Stops once the value exceeds 60, so a long row of digits can't overflow.
        while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i])) && minutes <= 60)
            minutes = minutes * 10 + (v[i++] - '0');
        // 60 minutes are 60 * 1092 = 65520 ticks, which still fits 16 bits; more is held at that.
        // Text without digits, such as the blank from "/V", gives 0 and turns blanking off.
        o.blank_delay_ticks = minutes > 60 ? 65'520 : static_cast<std::uint16_t>(minutes * 1092);
    }
    const std::string& b = slots['B'];
    // Any other text keeps the default.
    if (yes(b)) o.beep = true;
    else if (no(b)) o.beep = false;
    o.enhanced_keyboard = on_flag(slots['E']);
    const std::string& l = slots['L'];
    if (yes(l)) o.numlock_control = true;
    else if (no(l)) o.numlock_control = false;
    o.report_pause = !no(slots['S']);
    o.float_errors_fatal = on_flag(slots['M']);
    o.no_stop_dialog = on_flag(slots['C']);
    o.fast_screen = on_flag(slots['F']);
    return o;
}

}  // namespace velmora::frame
