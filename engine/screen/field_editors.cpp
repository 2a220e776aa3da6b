#include "engine/screen/field_editors.h"

namespace velmora::screen {

bool NumLockStack::push(bool state) {
    if (depth_ == kDepth) return false;
    states_[depth_++] = state;
    return true;
}

std::optional<bool> NumLockStack::pop() {
    if (depth_ == 0) return std::nullopt;
    return states_[--depth_];
}

int edit_text(EditorContext&, const TextEditRequest& request, std::string&) { return request.field + 1; }

int edit_pictured(EditorContext&, const PicturedEditRequest& request, double&) { return request.field + 1; }

void flash_field(EditorContext&, int, int, int, std::uint8_t) {}

}  // namespace velmora::screen
