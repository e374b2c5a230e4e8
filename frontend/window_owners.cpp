#include "frontend/window_owners.h"

#include "frontend/edit_box_window.h"
#include "frontend/front_end_state.h"
#include "frontend/network_wizard_fields.h"
#include "frontend/pages/front_page.h"
#include "frontend/pages/main_pages_window.h"
#include "frontend/pages/qx_page.h"
#include "frontend/tools/date_time_dialog.h"
#include "frontend/tools/fan_window.h"
#include "frontend/tools/quick_picks.h"

namespace {

struct WINDOW_TREE {
  ITEM_NODE* const* root;
  IWindow* (*window)();
};

constexpr WINDOW_TREE kWindowTrees[] = {
    {&gMainPagesRoot, MainPagesWindow},
    {&gQxPageRoot, QxPageWindow},
    {&gDateTimeDialogTree, DateTimeWindow},
    {&gEditBoxTree, EditBoxWindow},
    {&gBootOrderPopupTree, BootOrderPopupWindow},
    {&gBbsPopupTree, BbsPopupWindow},
    {&gFanWindowRoot, FanWindow},
    {&gQuickPicksRoot, QuickPicksWindow},
};

constexpr WINDOW_CODES kWindowCodes[] = {
    {kCodeDateYear, kCodeDateYear + 5, DateTimeWindow, PayloadKind::kNumber},
    {kCodeWindowText, kCodeWindowText, EditBoxWindow, PayloadKind::kText},
    {kCodeFrontPageOrder, kCodeFrontPageOrder, FrontPageWindow, PayloadKind::kOrder},
    {kCodeFanButton, kCodeFanButton, FanWindow, PayloadKind::kNumber},
    {kCodeFanGraph, kCodeFanGraph, FanWindow, PayloadKind::kNone},
    {kCodeQuickPick, kCodeQuickPick, QuickPicksWindow, PayloadKind::kNumber},
    // The wizard's tree belongs to the online update; its boxes are the front end's.
    {kCodeWizardText1, kCodeWizardText2, WizardFieldsWindow, PayloadKind::kText},
    {kCodeWizardAddressFirst, kCodeWizardAddressFirst + kFixedIpFieldCount - 1, WizardFieldsWindow,
     PayloadKind::kNumber},
};

}  // namespace

const WINDOW_CODES* FindWindowCodes(uint32_t code) {
  for (const WINDOW_CODES& codes : kWindowCodes) {
    if (code >= codes.first_code && code <= codes.last_code) return &codes;
  }
  return nullptr;
}

IWindow* WindowOfTree(const ITEM_NODE* root) {
  if (root == nullptr) return nullptr;
  for (const WINDOW_TREE& tree : kWindowTrees) {
    if (*tree.root == root) return tree.window();
  }
  return nullptr;
}
