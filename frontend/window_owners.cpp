#include "frontend/window_owners.h"

#include "frontend/edit_box_window.h"
#include "frontend/network_wizard_fields.h"
#include "frontend/tools/date_time_dialog.h"

namespace {

constexpr WINDOW_OWNER kWindowOwners[] = {
    {kCodeDateYear, kCodeDateYear + 5, &gDateTimeDialogTree, DateTimeWindow, PayloadKind::kNumber},
    {kCodeWindowText, kCodeWindowText, &gEditBoxTree, EditBoxWindow, PayloadKind::kText},
    // The wizard's tree belongs to the online update; its boxes are the front end's.
    {kCodeWizardText1, kCodeWizardText2, nullptr, WizardFieldsWindow, PayloadKind::kText},
    {kCodeWizardAddressFirst, kCodeWizardAddressFirst + kFixedIpFieldCount - 1, nullptr,
     WizardFieldsWindow, PayloadKind::kNumber},
};

}  // namespace

const WINDOW_OWNER* FindWindowOwner(uint32_t code) {
  for (const WINDOW_OWNER& owner : kWindowOwners) {
    if (code >= owner.first_code && code <= owner.last_code) return &owner;
  }
  return nullptr;
}

IWindow* WindowOfTree(const ITEM_NODE* root) {
  if (root == nullptr) return nullptr;
  for (const WINDOW_OWNER& owner : kWindowOwners) {
    if (owner.tree != nullptr && *owner.tree == root) return owner.window();
  }
  return nullptr;
}
