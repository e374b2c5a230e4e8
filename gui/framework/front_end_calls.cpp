#include "gui/framework/front_end_calls.h"

#include "gui/widgets/cursor_window.h"

namespace {

void NoMessageBox(uint16_t, uint16_t) {}
void NoMessageText(const char16_t*, const char16_t*) {}
void NoTreeShown(uint64_t) {}
uint32_t NoItemCode(uint64_t) { return 0; }
bool NoModalDialog() { return false; }
void NoListPopup(int32_t, bool) {}
void NoConfirmDialog(uint16_t, uint16_t, uint32_t) {}
// The input panel is the cursor protocol's window, which the graphics layer keeps itself.
void ShowInputPanel(uint32_t mode) { ShowCursorWindowForText(mode); }
void HideInputPanel() { HideCursorWindowForText(); }

}  // namespace

const FRONT_END_CALLS kDefaultFrontEndCalls = {
    NoMessageBox,    NoMessageText,  NoTreeShown,
    NoItemCode,      NoModalDialog,  NoListPopup,
    ShowInputPanel,  HideInputPanel, IsPointerHeldOnCursorWindow,
    NoConfirmDialog,
};

const FRONT_END_CALLS* gFrontEndCalls = &kDefaultFrontEndCalls;
