#include "gui/widgets/page_container.h"

#include <algorithm>
#include <vector>

#include "browser/engine/browser_action.h"
#include "gui/framework/application.h"
#include "gui/framework/attribute_list.h"
#include "gui/framework/focus_chain.h"
#include "gui/framework/key_listener.h"
#include "gui/framework/notification_code.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/root_element.h"
#include "gui/framework/timer_table.h"
#include "gui/framework/view.h"
#include "gui/widgets/timed_refresh.h"

const char16_t CPageContainer::kClassInfo[] = u"CPageContainer";
const char16_t CVornSetupPageContainer::kClassInfo[] = u"CVornSetupPageContainer";

namespace {

constexpr double kOpaque = 255.0;

// What a mode does with one navigation notification.
enum class Step { kPrevious, kNext, kDrop, kPassUp };
struct MODE_STEPS {
  Step up, down, left, right;
};
constexpr MODE_STEPS kModeSteps[] = {
    {Step::kPrevious, Step::kNext, Step::kPrevious, Step::kNext},  // 0
    {Step::kPrevious, Step::kNext, Step::kPrevious, Step::kNext},  // 1
    {Step::kDrop, Step::kDrop, Step::kPrevious, Step::kNext},      // 2
    {Step::kDrop, Step::kPassUp, Step::kPrevious, Step::kNext},    // 3
    {Step::kPassUp, Step::kDrop, Step::kPrevious, Step::kNext},    // 4
    {Step::kPassUp, Step::kPassUp, Step::kPrevious, Step::kNext},  // 5
    {Step::kDrop, Step::kDrop, Step::kPrevious, Step::kNext},      // 6
};

// The first focusable view in `child`, searched from its front (forward) or back.
CView* FocusableIn(CView* child, bool forward) {
  if (!child->IsVisible()) return nullptr;
  if (child->GetDelegate() != nullptr && child->IsFocusable() && child->IsEnabled()) return child;
  if (CView* current = child->GetCurrentChild()) {
    CView* found =
        forward ? child->FindNextFocusable(current) : child->FindPreviousFocusable(current);
    if (found != nullptr) return found;
  }
  CView* end = forward ? child->GetFirstChild() : child->GetLastChild();
  if (end == nullptr) return nullptr;
  return forward ? child->FindNextFocusable(end) : child->FindPreviousFocusable(end);
}

// The focusable views below `view`, in tree order; a hidden view hides its children.
void CollectFocusables(CView* view, std::vector<CView*>* order) {
  for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (!child->IsVisible()) continue;
    if (child->GetDelegate() != nullptr && child->IsFocusable() && child->IsEnabled()) {
      order->push_back(child);
    } else {
      CollectFocusables(child, order);
    }
  }
}

// The child of `parent` that holds `view`, or null.
CView* ChildHolding(CView* parent, CView* view) {
  while (view != nullptr && view->GetParent() != parent) view = view->GetParent();
  return view;
}

bool HasClassName(const CElement* element, const char16_t* name) {
  const auto* info = static_cast<const char16_t*>(element->GetClassInfo());
  if (info == nullptr) return false;
  for (; *info != 0 && *info == *name; ++info, ++name) {
  }
  return *info == *name;
}

}  // namespace

CPageContainer::CPageContainer(CView* parent) : CWidget(parent) { SetClassInfo(kClassInfo); }

CPageContainer::~CPageContainer() {
  if (slide_animator_.IsRunning()) gTimedRefreshEnabled = true;
  CTimerTable::GetInstance()->RemoveTimer(timer_id_);
}

void CPageContainer::ReplaceTimer(CTimerCallback* target, uint32_t ticks, uint32_t* id) {
  CTimerTable* table = CTimerTable::GetInstance();
  table->RemoveTimer(*id);
  *id = kNoTimer;
  if (ticks == 0) return;
  const uint32_t added = table->AddTimer(target, ticks);
  if (added != kTimerTableFull) *id = added;
}

void CPageContainer::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  for (const ATTRIBUTE_NODE* node = list; node != nullptr && node->key != kAttrEnd;
       node = node->next) {
    switch (node->key) {
      case kAttrNavigationMode:
        navigation_mode_ = AttributeValue<int32_t>(*node);
        break;
      case kAttrTimerTicks:
        ReplaceTimer(&timer_target_, AttributeValue<uint8_t>(*node), &timer_id_);
        break;
      case kAttrClipChildren:
        GetContentView()->SetClipChildren(true);
        GetView()->SetClipChildren(true);
        break;
      default:
        break;
    }
  }
}

// Timer.

void CPageContainer::ReportTimer(uint32_t id) {
  auto argument = static_cast<int32_t>(id);
  Report(kEventTimerTick, &argument);
}

void CPageContainer::OnTimer(uint32_t id) { ReportTimer(id); }

// Focus moves.

// A Tab that no container inside the window used moves the focus on in the order the window's
// views take it, from the last back to the first.
void CPageContainer::FocusNextInList() {
  CApplication* application = CApplication::GetInstance();
  CView* next = nullptr;
  application->FindFocusable(kFocusNext, &next);
  if (next == nullptr) application->FindFocusable(kFocusFirstFocusable, &next);
  if (next != nullptr) application->SetFocusView(next);
}

bool CPageContainer::IsTopPage() const {
  return GetView()->GetParent() == CRootElement::GetInstance()->GetContentRootView();
}

bool CPageContainer::MoveFocus(bool forward, bool wrap) {
  CView* own = GetView();
  CView* from = ChildHolding(own, own->GetCurrentChild());
  auto step = [forward](CView* view) {
    return forward ? view->GetNextSibling() : view->GetPreviousSibling();
  };
  auto first = [own, forward]() { return forward ? own->GetFirstChild() : own->GetLastChild(); };
  CView* candidate = from != nullptr ? step(from) : first();
  bool wrapped = from == nullptr;
  // One round at most: a page with nothing focusable keeps its focus.
  while (true) {
    if (candidate == nullptr) {
      if (!wrap || wrapped) return false;
      wrapped = true;
      candidate = first();
      if (candidate == nullptr) return false;
    }
    if (CView* found = FocusableIn(candidate, forward)) {
      CApplication::GetInstance()->SetFocusView(found);
      return true;
    }
    if (candidate == from) return false;
    candidate = step(candidate);
  }
}

void CPageContainer::TakeFocusReport(bool mark) {
  CView* own = GetView();
  own->SetCurrentChild(gFocusChainView);
  gFocusChainView = own;
  own->PostNotify(kNotifyFocusIn);
  if (mark) own->UpdateCurrentMark();
}

void CPageContainer::Navigate(uint32_t code) {
  const int32_t mode = navigation_mode_ >= 0 && navigation_mode_ < kNavigatePassAll
                           ? navigation_mode_
                           : kNavigateSideways;
  const MODE_STEPS& steps = kModeSteps[mode];
  Step step = steps.right;
  if (code == kNotifyUp) step = steps.up;
  if (code == kNotifyDown) step = steps.down;
  if (code == kNotifyLeft) step = steps.left;
  if (step == Step::kDrop) return;
  if (step == Step::kPassUp) {
    GetView()->PostNotify(code);
    return;
  }
  bool wrap = true;
  if (mode == kNavigateOrPass || mode == kNavigateSidewaysStop) wrap = IsTopPage();
  if (mode == kNavigateSideways) wrap = false;
  if (MoveFocus(step == Step::kNext, wrap)) return;
  if (mode == kNavigateOrPass || mode == kNavigateSideways) GetView()->PostNotify(code);
}

void CPageContainer::OnNotify(uint32_t code) {
  CView* own = GetView();
  if (own == CRootElement::GetInstance()->GetContentRootView() || own->GetParent() == nullptr) {
    return;
  }
  if (navigation_mode_ == kNavigatePassAll) {
    own->PostNotify(code);
    return;
  }
  const bool sideways = navigation_mode_ == kNavigateSideways || navigation_mode_ < 0 ||
                        navigation_mode_ > kNavigatePassAll;
  switch (code) {
    case kNotifyUp:
    case kNotifyDown:
    case kNotifyLeft:
    case kNotifyRight:
      Navigate(code);
      break;
    case kNotifyNext:
      if (sideways) {
        MoveFocus(true, true);
      } else if (IsTopPage()) {
        FocusNextInList();
      } else {
        own->PostNotify(code);
      }
      break;
    case kNotifyFocusIn:
      TakeFocusReport(!sideways);
      break;
    case kNotifyRedrawRequest:
      own->Invalidate();
      own->PostNotify(code);
      break;
    default:
      break;
  }
}

// Keys no child took.

bool CPageContainer::ReportKey(uint32_t action) {
  int32_t handled = 0;
  Report(static_cast<int32_t>(action), &handled);
  return handled != 0;
}

bool CPageContainer::HandleKey(uint32_t action) {
  CApplication* application = CApplication::GetInstance();
  CView* found = nullptr;
  switch (action) {
    case kActionLeft:
    case kActionUp:
      application->FindFocusable(kFocusPrevious, &found);
      if (found == nullptr) application->FindFocusable(kFocusLastEntry, &found);
      break;
    case kActionRight:
    case kActionDown:
    case kActionNext:
      application->FindFocusable(kFocusNext, &found);
      if (found == nullptr) application->FindFocusable(kFocusFirstEntry, &found);
      break;
    case kActionHome:
      application->FocusFirst();
      return true;
    case kActionEnd: {
      application->FindFocusable(kFocusLastFocusable, &found);
      if (found == nullptr) break;
      application->SetFocusView(found);
      // The containers between the last widget and this page may scroll it into view; the
      // walk stops below this page, which would otherwise be offered End again.
      CRef<CPageContainer> alive(this);
      for (CView* view = found->GetParent(); view != nullptr && view != GetView();
           view = view->GetParent()) {
        if (view->GetDelegate() != nullptr && view->HandleKey(kActionEnd)) break;
      }
      return true;
    }
    default:
      break;
  }
  if (found == nullptr) return ReportKey(action);
  application->SetFocusView(found);
  return true;
}

// Sliding.

void CPageContainer::StartSlide() {
  slide_animator_.Stop();
  CView* own = GetView();
  if (!has_rest_) {
    rest_x_ = own->GetX();
    rest_y_ = own->GetY();
    has_rest_ = true;
  }
  start_x_ = rest_x_ + own->GetWidth();
  start_y_ = rest_y_;
  end_x_ = rest_x_;
  end_y_ = rest_y_;
  if (fade_out_) own->SetVisible(true);
  slide_animator_.Start();
  gTimedRefreshEnabled = false;
}

void CPageContainer::SlideStep(double eased) {
  CView* own = GetView();
  if (own == nullptr) return;
  if (fade_out_) {
    own->SetAlpha(static_cast<uint8_t>((1.0 - eased) * kOpaque));
    return;
  }
  own->SetPosition(start_x_ + static_cast<int32_t>((end_x_ - start_x_) * eased),
                   start_y_ + static_cast<int32_t>((end_y_ - start_y_) * eased));
}

void CPageContainer::SlideEnd() {
  gTimedRefreshEnabled = true;
  CView* own = GetView();
  if (own == nullptr) return;
  if (fade_out_) {
    own->SetAlpha(static_cast<uint8_t>(kOpaque));
    own->SetVisible(false);
    fade_out_ = false;
  } else {
    own->SetPosition(end_x_, end_y_);
  }
}

// The setup-page container.

CVornSetupPageContainer::CVornSetupPageContainer(CView* parent) : CPageContainer(parent) {
  SetClassInfo(kClassInfo);
}

void CVornSetupPageContainer::OnNotify(uint32_t code) {
  CView* own = GetView();
  if (own == CRootElement::GetInstance()->GetContentRootView() || own->GetParent() == nullptr) {
    return;
  }
  CView* tab_bar = nullptr;
  for (CView* child = own->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (child->GetDelegate() != nullptr &&
        HasClassName(child->GetDelegate(), u"CHorizontalListContainer")) {
      tab_bar = child;
      break;
    }
  }
  switch (code) {
    case kNotifyLeft:
    case kNotifyRight:
      if (tab_bar != nullptr) tab_bar->HandleKey(code == kNotifyLeft ? kActionLeft : kActionRight);
      break;
    case kNotifyNext:
      own->PostNotify(code);
      break;
    case kNotifyFocusIn: {
      TakeFocusReport(true);
      CView* focused = own->GetCurrentChild();
      if (focused == nullptr || focused->GetDelegate() == nullptr ||
          !focused->GetDelegate()->IsKindOf(CPageContainer::kClassInfo)) {
        break;
      }
      CView* leaf = focused;
      while (leaf->GetCurrentChild() != nullptr) leaf = leaf->GetCurrentChild();
      if (leaf->GetDelegate() == nullptr) break;
      // The leaf is a widget: every focusable view with a delegate under a page is one.
      uint64_t context = static_cast<CWidget*>(leaf->GetDelegate())->GetCallbackContext();
      Report(kEventFocusItem, reinterpret_cast<int32_t*>(&context));
      break;
    }
    default:
      break;
  }
}

// The dialog.

CDialogContainer::CDialogContainer(CView* parent) : CPageContainer(parent) {}

CDialogContainer::~CDialogContainer() { CTimerTable::GetInstance()->RemoveTimer(second_timer_id_); }

void CDialogContainer::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CPageContainer::ApplyAttributes(list);
  if (const ATTRIBUTE_NODE* node = FindAttribute(list, kAttrTimerTicks)) {
    ReplaceTimer(&second_timer_, AttributeValue<uint8_t>(*node), &second_timer_id_);
  }
}

bool CDialogContainer::HandleKey(uint32_t action) {
  // The focus lists also hold the window behind the dialog: the dialog searches itself.
  switch (action) {
    case kActionLeft:
    case kActionUp:
      return MoveFocus(false, true) || ReportKey(action);
    case kActionRight:
    case kActionDown:
      return MoveFocus(true, true) || ReportKey(action);
    case kActionNext:
    case kActionPrevious:
      return MoveFocusInTabOrder(action == kActionNext) || ReportKey(action);
    default:
      return CPageContainer::HandleKey(action);
  }
}

bool CDialogContainer::MoveFocusInTabOrder(bool forward) {
  CView* own = GetView();
  std::vector<CView*> order;
  CollectFocusables(own, &order);
  if (order.empty()) return false;
  CView* focused = own->GetCurrentChild();
  while (focused != nullptr && focused->GetCurrentChild() != nullptr) {
    focused = focused->GetCurrentChild();
  }
  const auto at = std::find(order.begin(), order.end(), focused);
  CView* target = nullptr;
  if (at == order.end()) {
    target = forward ? order.front() : order.back();
  } else if (forward) {
    target = at + 1 != order.end() ? *(at + 1) : order.front();
  } else {
    target = at != order.begin() ? *(at - 1) : order.back();
  }
  if (target == focused) return false;
  CApplication::GetInstance()->SetFocusView(target);
  return true;
}

void CDialogContainer::OnNotify(uint32_t code) {
  switch (code) {
    case kNotifyLeft:
    case kNotifyUp:
      MoveFocus(false, true);
      break;
    case kNotifyRight:
    case kNotifyDown:
      MoveFocus(true, true);
      break;
    case kNotifyNext:
      MoveFocusInTabOrder(true);
      break;
    case kNotifyFocusIn:
      TakeFocusReport(true);
      break;
    default:
      break;
  }
}
