#pragma once
#include <memory>
#include <vector>

#include "app/dictionary/dictionary.h"
#include "app/templates/procedure.h"
#include "engine/engine.h"
#include "engine/frame/program.h"

namespace velmora::app {

// The household record keeper: its declarations and its procedures, bound
// to one engine.
class Household {
public:
    explicit Household(Engine& engine) : app_{engine, {}, {}} {}

    // The program the engine entry runs.
    frame::Program build();

private:
    AppContext app_;

public:
    const Dictionary& dict = app_.dict;
    SymbolId KORB = frame::kNoSymbol;

private:
    std::vector<std::unique_ptr<Procedure>> procedures_;
};

}  // namespace velmora::app
