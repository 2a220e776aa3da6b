#pragma once
#include "app/dictionary/dictionary.h"
#include "engine/engine.h"
#include "engine/frame/program.h"

namespace velmora::app {

// The household record keeper: its declarations and its procedures, bound
// to one engine.
class Household {
public:
    explicit Household(Engine& engine) : e_(engine) {}

    // The program the engine entry runs.
    frame::Program build();

    Dictionary dict;
    SymbolId KORB = frame::kNoSymbol;

private:
    void korb();

    Engine& e_;
};

}  // namespace velmora::app
