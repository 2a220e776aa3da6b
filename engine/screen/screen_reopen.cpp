/*
 * Opens a window again where it first appeared. The first REOPEN_SCREEN for a header and opener
 * saves the whole screen and records the window's origin; later ones pass that origin to
 * open_structure. Full screens are simply opened.
 */
#include <algorithm>

#include "engine/frame/error_table.h"
#include "engine/screen/screen_elements.h"
#include "engine/screen/screen_stack.h"

namespace velmora::screen {

namespace e = element;

void ScreenStack::REOPEN_SCREEN(frame::SymbolId id) {
    const frame::Descriptor h = id == frame::kNoSymbol ? frame::Descriptor{} : follow(id);
    if (!h || h.kind() != e::kHeader) rt_.fatal(frame::error::kInvalidSymbol, "REOPEN_SCREEN");
    if (h.bytes[e::header::kHeight] == 0) {
        open_structure(h);
        return;
    }
    const frame::DescriptorTable* opener = &rt_.module_table();
    const auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const KeptWindow& k) {
        // The opener is part of the key, so two modules opening the same header keep separate
        // places.
        return k.table == h.table && k.header == h.offset && k.opener == opener;
    });
    if (kept != kept_.end()) {
        const KeptWindow k = *kept;
        if (stack_.empty()) text_.restore_kept(k.under);
        open_structure(h, &k.place);
        return;
    }
    // Saved before the window opens, so the copy does not contain it.
    const WindowHandle under = text_.save_window(1, 1, kRows, kColumns);
    if (!under) rt_.fatal(frame::error::kInsufficientMemory, "");
    open_structure(h);
    const ScreenState& s = *stack_.back();
    kept_.push_back({h.table, h.offset, opener, Origin{s.top, s.left}, under});
}

void ScreenStack::forget_kept(const frame::DescriptorTable& module_table) {
    std::erase_if(kept_, [&](const KeptWindow& k) {
        if (k.opener != &module_table) return false;
        // Freed with its entry, which holds the handle; erase_if tests each entry once, so no
        // block is freed twice.
        rt_.movable.free(k.under.block);
        return true;
    });
}

}  // namespace velmora::screen
