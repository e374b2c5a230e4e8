#include "gui/framework/front_end_calls.h"

namespace {

void NoMessageBox(uint16_t, uint16_t) {}
void NoMessageText(const char16_t*, const char16_t*) {}
void NoTreeShown(uint64_t) {}
uint32_t NoItemCode(uint64_t) { return 0; }
bool NoModalDialog() { return false; }
void NoListPopup(int32_t, bool) {}
void NoInputPanel(uint32_t) {}
void NoPanelToHide() {}
bool NotOnPanel() { return false; }

}  // namespace

const FRONT_END_CALLS kDefaultFrontEndCalls = {
    NoMessageBox, NoMessageText, NoTreeShown,   NoItemCode, NoModalDialog,
    NoListPopup,  NoInputPanel,  NoPanelToHide, NotOnPanel,
};

const FRONT_END_CALLS* gFrontEndCalls = &kDefaultFrontEndCalls;
