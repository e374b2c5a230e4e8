#include "frontend/window_owners.h"

#include "frontend/tools/date_time_dialog.h"

namespace {

constexpr WINDOW_OWNER kWindowOwners[] = {
    {kCodeDateYear, kCodeDateYear + 5, &gDateTimeDialogTree, DateTimeWindow, PayloadKind::kNumber},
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
    if (*owner.tree == root) return owner.window();
  }
  return nullptr;
}
