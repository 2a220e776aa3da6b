#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dictionary/dictionary.h"
#include "app/dictionary/household_files.h"
#include "app/templates/procedure.h"
#include "engine/engine.h"
#include "engine/frame/program.h"

namespace velmora::app {

// What a build of the program is made of: the file table the dictionary
// and G_OPENFILES follow, the procedures of further sections and the screen
// KORB shows after opening the files. The household's own by default.
struct ProgramParts {
    const std::vector<files::FileDeclaration>* files = &household_files();
    std::function<void(AppContext&, std::vector<std::unique_ptr<Procedure>>&)> more_sections;
    std::string first_screen = "MAIN";
};

// The household record keeper: its declarations and its procedures, bound
// to one engine.
class Household {
public:
    explicit Household(Engine& engine, ProgramParts parts = {}) : app_{engine, {}, {}}, parts_(std::move(parts)) {}

    // The program the engine entry runs.
    frame::Program build();

private:
    AppContext app_;
    ProgramParts parts_;

public:
    const Dictionary& dict = app_.dict;
    SymbolId KORB = frame::kNoSymbol;

private:
    std::vector<std::unique_ptr<Procedure>> procedures_;
};

}  // namespace velmora::app
