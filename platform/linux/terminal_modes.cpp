#include "platform/linux/terminal_modes.h"

#include "platform/linux/key_decoder.h"

namespace velmora::platform {

TerminalFeatures features_from_environment(std::string_view term, bool inside_tmux) {
    TerminalFeatures f;
    f.linux_console = term == "linux";
    // tmux sets TMUX (and often TERM=screen); GNU screen alone gets no extended-keys request.
    f.tmux = inside_tmux || term.starts_with("tmux");
    return f;
}

std::string take_replies(std::span<const std::uint8_t> bytes, TerminalFeatures& f) {
    std::string rest;
    DecoderSettings settings;
    while (!bytes.empty()) {
        const Decoded d = decode_key(bytes, true, settings);
        const std::size_t n = d.consumed == 0 ? 1 : d.consumed;
        switch (d.kind) {
            case Decoded::Kind::KittyReply: f.kitty_keyboard = true; break;
            case Decoded::Kind::ModifyKeysReply: f.modify_other_keys = true; break;
            case Decoded::Kind::DeviceReply: f.device_answered = true; break;
            default: rest.append(reinterpret_cast<const char*>(bytes.data()), n); break;
        }
        bytes = bytes.subspan(n);
    }
    return rest;
}

std::string enter_sequence(const TerminalFeatures& f) {
    std::string s = "\x1b[?1049h";  // the alternate screen first: kitty keeps its flags per screen
    if (!f.linux_console) {
        s += "\x1b[?1036s\x1b[?1036h";  // Alt sends an Esc prefix
        s += "\x1b=";                   // keypad application mode: *, -, + and Enter apart
    }
    s += "\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";  // autowrap off, cursor hidden, cleared
    return s;
}

std::string keyboard_sequence(const TerminalFeatures& f) {
    std::string s;
    if (f.linux_console) return s;
    if (f.modify_other_keys || f.tmux) s += "\x1b[>4;2m";
    if (f.kitty_keyboard) s += "\x1b[>1u";
    return s;
}

std::string leave_sequence(const TerminalFeatures& f) {
    // The reverse of the way in, all on the alternate screen before leaving it.
    std::string s;
    if (!f.linux_console) {
        if (f.kitty_keyboard) s += "\x1b[<u";
        if (f.modify_other_keys || f.tmux) s += "\x1b[>4m";
        s += "\x1b[0 q";
    } else {
        s += "\x1b[?0c";
    }
    s += "\x1b[0m\x1b[?25h\x1b[?7h";
    if (!f.linux_console) s += "\x1b>\x1b[?1036r";
    s += "\x1b[?1049l";
    return s;
}

}  // namespace velmora::platform
