#include "frontend/window_stack.h"

#include <array>

#include "frontend/window_tree_reuse.h"

namespace {

struct WINDOW_ENTRY {
  ITEM_NODE* root;
  ITEM_RECORD* focus;
};

// A page, a tool over it and a window over the tool are the deepest the front end goes.
constexpr size_t kStackDepth = 8;

class CWindowStack {
 public:
  ITEM_NODE* shown() const { return shown_; }
  void set_shown(ITEM_NODE* root) { shown_ = root; }
  WINDOW_ENTRY& top() { return entries_[depth_ - 1]; }

  bool Push(WINDOW_ENTRY entry) {
    if (depth_ == kStackDepth) return false;
    entries_[depth_++] = entry;
    return true;
  }
  void Pop() {
    if (depth_ > 1) --depth_;
  }
  void Forget(ITEM_NODE* root) {
    if (shown_ == root) shown_ = nullptr;
    for (size_t i = 0; i < depth_; ++i) {
      WINDOW_ENTRY& entry = entries_[i];
      if (entry.root == root) entry.root = nullptr;
      if (TreeHoldsRecord(root, entry.focus)) entry.focus = nullptr;
    }
  }
  void Reset() {
    shown_ = nullptr;
    entries_ = {};
    depth_ = 1;
    modal_ = false;
  }
  bool modal() const { return modal_; }
  void set_modal(bool open) { modal_ = open; }

 private:
  ITEM_NODE* shown_ = nullptr;
  // The bottom entry is always there; it holds null before the pages are up.
  std::array<WINDOW_ENTRY, kStackDepth> entries_ = {};
  size_t depth_ = 1;
  bool modal_ = false;
};

CWindowStack gWindows;

}  // namespace

ITEM_NODE* ShownWindow() { return gWindows.shown(); }
void NoteShownWindow(ITEM_NODE* root) { gWindows.set_shown(root); }

ITEM_NODE* ReturnWindow() { return gWindows.top().root; }
ITEM_RECORD* ReturnFocus() { return gWindows.top().focus; }
void RememberReturnFocus(ITEM_RECORD* focus) { gWindows.top().focus = focus; }
void SetReturnWindow(ITEM_NODE* root, ITEM_RECORD* focus) { gWindows.top() = {root, focus}; }
bool PushReturnWindow(ITEM_NODE* root, ITEM_RECORD* focus) { return gWindows.Push({root, focus}); }
void PopReturnWindow() { gWindows.Pop(); }

void ForgetWindow(ITEM_NODE* root) {
  if (root != nullptr) gWindows.Forget(root);
}
void ResetWindowStack() { gWindows.Reset(); }

bool ModalWindowOpen() { return gWindows.modal(); }
void SetModalWindowOpen(bool open) { gWindows.set_modal(open); }
