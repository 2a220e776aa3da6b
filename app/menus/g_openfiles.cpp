#include <string>
#include <vector>

#include "app/menus/menus.h"
#include "engine/frame/error_table.h"

namespace velmora::app {

namespace {

// Opens the record files of the dictionary in turn, creating a missing data file and
// rebuilding stale key files; any other failure halts, without end.
class GOpenFiles final : public Procedure {
public:
    explicit GOpenFiles(AppContext& app) : Procedure(app, "G_OPENFILES") {}

private:
    struct FileTexts {
        SymbolId opening, rebuilding, halt_prefix;
    };

    void declare_locals(frame::TableBuilder& local) override {
        for (const auto& f : dict().files) {
            const std::string& label = f.declaration->label;
            texts_.push_back({text("OPENING FILE: " + label), text("REBUILDING KEY FILES FOR " + label),
                              text(label + ": ")});
        }
        for (int n : {0, 1, 7, 25, 80}) number(static_cast<std::int16_t>(n));
        halt_message_ = local.string_variable(local.data(std::vector<std::uint8_t>(64, ' ')), 64);
    }

    // SHOW_VALUE at row 25, column 1 of the text centred in 80 columns.
    void bottom_line(SymbolId message) {
        e_.values.CENTRED_TEXT(message, number(80));
        show_value(number(25), number(1), frame::kStringTop, frame::kNoSymbol);
    }

    void body() override {
        auto& text = e_.screen.text;
        for (std::size_t i = 0; i < dict().files.size(); ++i) {
            const SymbolId file = dict().files[i].file;
            bottom_line(texts_[i].opening);
            e_.files.OPEN(file);
            if (succeeded()) continue;
            switch (error_number()) {
                case frame::error::kKeyFileMustBeRebuilt:
                    text.SET_COLOURS(number(0), number(7), frame::kNoSymbol);
                    bottom_line(texts_[i].rebuilding);
                    e_.files.BUILD(file);
                    text.SET_COLOURS(number(7), number(0), frame::kNoSymbol);
                    blank_area(number(25), number(1), number(1), number(80));
                    break;
                case frame::error::kFileNotFound:
                    // A file that cannot be made halts as one that cannot be opened.
                    e_.files.CREATE(file);
                    if (error_text().find_first_not_of(' ') != std::string::npos) halt(texts_[i].halt_prefix);
                    break;
                default: halt(texts_[i].halt_prefix);
            }
        }
        blank_area(frame::kNoSymbol, frame::kNoSymbol, frame::kNoSymbol, frame::kNoSymbol);
    }

    // The halt dialog with the label and the error text, again each time
    // the user asks to go on: the program cannot run without the file.
    [[noreturn]] void halt(SymbolId prefix) {
        const int code = e_.rt.error_code;
        e_.values.PUSH_STRING(prefix);
        frame::error_text_operation(e_.rt);
        e_.values.CONCATENATE_PAIR();
        e_.values.POP_STRING(halt_message_);
        // With the stop dialog switched off (option C) the dialog comes back
        // at once; the run ends with the fatal report instead of spinning.
        if (e_.rt.options.no_stop_dialog) e_.rt.fatal(code, text_value(halt_message_));
        for (;;) {
            e_.values.CLIPPED_TEXT(halt_message_);
            e_.values.STOP_PROGRAM(frame::kStringTop);
        }
    }

    std::vector<FileTexts> texts_;  // one per file, in the dictionary's order
    SymbolId halt_message_ = frame::kNoSymbol;
};

}  // namespace

std::unique_ptr<Procedure> make_g_openfiles(AppContext& app) { return std::make_unique<GOpenFiles>(app); }

}  // namespace velmora::app
