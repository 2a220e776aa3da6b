#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/frame/descriptor_table.h"

namespace velmora::frame {

class Runtime;
enum class FrameKind : std::uint8_t;

// Binds the called procedure's declared parameters (its module table is in
// force; the caller's tables are in the call frame at frame_index): value
// parameters receive the arguments' values, reference parameters a 16-byte
// variable reference. Parameters are bound from the last to the first.
void bind_parameters(Runtime& rt, std::span<const SymbolId> arguments, std::size_t frame_index);
// RETURN's value converted for the frame kind and pushed on its stack.
void push_return_value(Runtime& rt, FrameKind kind, bool literal, std::int16_t value);
// Installs both into the runtime.
void install_parameter_binding(Runtime& rt);

}  // namespace velmora::frame
