#include "gui/framework/focus_manager.h"

#include "gui/framework/application.h"
#include "gui/framework/redraw_manager.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view.h"

namespace {
// Most views that one call may insert or reorder.
constexpr uint32_t kMaxViewsPerCall = 20;
}  // namespace

class CFocusManager::FocusEntry final : public CViewRef {
 public:
  FocusEntry(CFocusManager* manager, CView* view, bool focusable)
      : CViewRef(view), manager_(manager), focusable_(focusable) {}

  CFocusManager* manager_;
  FocusEntry* next_ = nullptr;      // registered later
  FocusEntry* previous_ = nullptr;  // registered earlier
  bool focusable_;

 protected:
  void ViewDestroyed() override { manager_->Forget(this); }
};

CFocusManager::CFocusManager() { slot_ = CApplication::GetInstance()->AddKeyListener(this); }

CView* CFocusManager::GetFocusedView() const {
  return focused_ != nullptr ? focused_->get() : nullptr;
}

CFocusManager::FocusEntry* CFocusManager::FindEntry(const CView* view) const {
  if (view == nullptr) return nullptr;
  for (FocusEntry* entry = last_; entry != nullptr; entry = entry->previous_) {
    if (entry->get() == view) return entry;
  }
  return nullptr;
}

void CFocusManager::Append(FocusEntry* entry) {
  entry->previous_ = last_;
  entry->next_ = nullptr;
  if (last_ != nullptr) {
    last_->next_ = entry;
  } else {
    first_ = entry;
  }
  last_ = entry;
}

void CFocusManager::Unlink(FocusEntry* entry) {
  if (entry->previous_ != nullptr) {
    entry->previous_->next_ = entry->next_;
  } else {
    first_ = entry->next_;
  }
  if (entry->next_ != nullptr) {
    entry->next_->previous_ = entry->previous_;
  } else {
    last_ = entry->previous_;
  }
  entry->next_ = entry->previous_ = nullptr;
}

void CFocusManager::Forget(FocusEntry* entry) {
  if (focused_ == entry) focused_ = nullptr;
  Unlink(entry);
  delete entry;
}

void CFocusManager::FreeRun(FocusEntry* first, FocusEntry* last) {
  for (FocusEntry* entry = first; entry != nullptr;) {
    FocusEntry* next = entry == last ? nullptr : entry->next_;
    if (focused_ == entry) focused_ = nullptr;
    delete entry;
    entry = next;
  }
}

void CFocusManager::RegisterFocusable(CView* view, bool focusable) {
  if (FocusEntry* entry = FindEntry(view)) {
    entry->focusable_ = focusable;
    return;
  }
  if (view == nullptr) return;
  Append(new FocusEntry(this, view, focusable));
}

void CFocusManager::FocusFirst() {
  for (FocusEntry* entry = first_; entry != nullptr; entry = entry->next_) {
    if (entry->focusable_) {
      SetFocus(entry->get());
      return;
    }
  }
}

void CFocusManager::EnsureFocus() {
  if (focused_ == nullptr || !focused_->focusable_) FocusFirst();
}

void CFocusManager::SetFocus(CView* view) {
  FocusEntry* entry = FindEntry(view);
  if (entry == nullptr || !entry->focusable_) return;
  CRef<CView> target(view);
  if (focused_ != nullptr) {
    CRef<CView> previous(focused_->get());
    focused_ = nullptr;
    previous->FocusOut();
  }
  // The focus-out may have destroyed the entry; look it up again.
  entry = FindEntry(view);
  if (entry == nullptr) return;
  focused_ = entry;
  view->FocusIn();
}

void CFocusManager::Blur(CView* view) {
  if (focused_ == nullptr || view == nullptr || focused_->get() != view) return;
  CRef<CView> held(view);
  focused_ = nullptr;
  view->FocusOut();
}

void CFocusManager::ClearFocusables() {
  if (!CApplication::GetInstance()->IsQuitting() && focused_ != nullptr) {
    CRef<CView> held(focused_->get());
    focused_ = nullptr;
    held->FocusOut();
  }
  FocusEntry* first = first_;
  first_ = last_ = nullptr;
  FreeRun(first, nullptr);
  focused_ = nullptr;
}

void CFocusManager::FindFocusable(uint32_t kind, CView** found) {
  if (found == nullptr) return;
  FocusEntry* result = nullptr;
  switch (kind) {
    case kFocusPrevious:
      for (FocusEntry* e = focused_ ? focused_->previous_ : nullptr; e; e = e->previous_) {
        if (e->focusable_) {
          result = e;
          break;
        }
      }
      break;
    case kFocusNext:
      for (FocusEntry* e = focused_ ? focused_->next_ : nullptr; e; e = e->next_) {
        if (e->focusable_) {
          result = e;
          break;
        }
      }
      break;
    case kFocusFirstEntry:
      result = first_;
      break;
    case kFocusLastEntry:
      result = last_;
      break;
    case kFocusLastFocusable:
      for (FocusEntry* e = last_; e; e = e->previous_) {
        if (e->focusable_) {
          result = e;
          break;
        }
      }
      break;
    case kFocusFirstFocusable:
      for (FocusEntry* e = first_; e; e = e->next_) {
        if (e->focusable_) {
          result = e;
          break;
        }
      }
      break;
    case kFocusCurrent:
      result = focused_;
      break;
    default:
      break;
  }
  if (result != nullptr) *found = result->get();
}

void CFocusManager::InsertFocusablesAfter(CView* view, CView* const* views, uint32_t count) {
  FocusEntry* anchor = FindEntry(view);
  if (count == 0 || anchor == nullptr || views == nullptr) return;
  if (count > kMaxViewsPerCall) count = kMaxViewsPerCall;
  FocusEntry* after = anchor;
  for (uint32_t i = 0; i < count; ++i) {
    if (views[i] == nullptr) continue;  // an entry always has a view
    auto* entry = new FocusEntry(this, views[i], true);
    entry->previous_ = after;
    entry->next_ = after->next_;
    if (after->next_ != nullptr) {
      after->next_->previous_ = entry;
    } else {
      last_ = entry;
    }
    after->next_ = entry;
    after = entry;
  }
}

void CFocusManager::RemoveFocusablesAfter(CView* view, CView* const* views, uint32_t count) {
  FocusEntry* anchor = FindEntry(view);
  if (count == 0 || anchor == nullptr || views == nullptr) return;
  FocusEntry* run_end = FindEntry(views[count - 1]);
  if (run_end == nullptr) return;
  // The given views must be exactly the run that follows the anchor.
  FocusEntry* entry = anchor->next_;
  for (uint32_t i = 0; i < count; ++i, entry = entry->next_) {
    if (entry == nullptr || entry->get() != views[i]) return;
    if (i + 1 == count && entry != run_end) return;
  }
  FocusEntry* run_start = anchor->next_;
  anchor->next_ = run_end->next_;
  if (run_end->next_ != nullptr) {
    run_end->next_->previous_ = anchor;
  } else {
    last_ = anchor;
  }
  FreeRun(run_start, run_end);
}

void CFocusManager::ReorderFocusables(CView* const* views, uint32_t count) {
  if (first_ == nullptr || count == 0 || views == nullptr || count > kMaxViewsPerCall) return;
  FocusEntry* entries[kMaxViewsPerCall];
  for (uint32_t i = 0; i < count; ++i) {
    entries[i] = FindEntry(views[i]);
    if (entries[i] == nullptr) return;
    for (uint32_t j = 0; j < i; ++j) {
      if (entries[j] == entries[i]) return;  // a view twice is not a run
    }
  }
  // The entries must form one contiguous run of the list: find its first entry in list order and
  // check that the next count entries are exactly the given ones.
  FocusEntry* run_start = nullptr;
  for (FocusEntry* e = first_; e != nullptr && run_start == nullptr; e = e->next_) {
    for (uint32_t i = 0; i < count; ++i) {
      if (entries[i] == e) run_start = e;
    }
  }
  if (run_start == nullptr) return;
  FocusEntry* run_end = run_start;
  for (uint32_t seen = 1; seen < count; ++seen) {
    run_end = run_end->next_;
    bool listed = false;
    for (uint32_t i = 0; i < count && run_end != nullptr; ++i) listed |= entries[i] == run_end;
    if (!listed) return;
  }
  FocusEntry* before = run_start->previous_;
  FocusEntry* after = run_end->next_;
  for (uint32_t i = 0; i < count; ++i) {
    entries[i]->previous_ = i == 0 ? before : entries[i - 1];
    entries[i]->next_ = i + 1 == count ? after : entries[i + 1];
  }
  if (before != nullptr) {
    before->next_ = entries[0];
  } else {
    first_ = entries[0];
  }
  if (after != nullptr) {
    after->previous_ = entries[count - 1];
  } else {
    last_ = entries[count - 1];
  }
}

void CFocusManager::HandleKeyAction(uint32_t action) {
  if (focused_ == nullptr) {
    if (CView* key_view = CRedrawManager::GetInstance()->GetKeyView()) {
      CRef<CView> held(key_view);
      key_view->HandleKey(action);
    }
    return;
  }
  CRef<CView> focused(focused_->get());
  CView* target = focused.get();
  // A view that captures keys hands them to the entry after it; the last entry keeps them.
  if (focused->GetKeyCapture() && focused_->next_ != nullptr) target = focused_->next_->get();
  {
    CRef<CView> held(target);
    if (target->HandleKey(action)) return;
  }
  // Up the parents of the focused view. Each is held while it runs; one that was taken out of the
  // tree meanwhile has no parent, which ends the walk.
  for (CRef<CView> view(focused->GetParent()); view; view = CRef<CView>(view->GetParent())) {
    if (view->HandleKey(action)) return;
  }
}
