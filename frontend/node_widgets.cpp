#include "frontend/node_widgets.h"

#include "frontend/clock_widget.h"
#include "frontend/date_control.h"
#include "frontend/front_end_state.h"
#include "frontend/item_events.h"
#include "frontend/node_refresh.h"
#include "frontend/time_control.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"
#include "gui/framework/focus_manager.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/framework/redraw_manager.h"
#include "gui/framework/root_element.h"
#include "gui/framework/timer_table.h"
#include "gui/framework/view.h"
#include "gui/widgets/animated_image.h"
#include "gui/widgets/button.h"
#include "gui/widgets/check_box.h"
#include "gui/widgets/cross_fade_image.h"
#include "gui/widgets/cursor_window.h"
#include "gui/widgets/drag_list_container.h"
#include "gui/widgets/edit_box.h"
#include "gui/widgets/fan_curve_container.h"
#include "gui/widgets/flow_container.h"
#include "gui/widgets/horizontal_list_container.h"
#include "gui/widgets/icon_button.h"
#include "gui/widgets/image_control.h"
#include "gui/widgets/image_with_text.h"
#include "gui/widgets/item_button.h"
#include "gui/widgets/label.h"
#include "gui/widgets/line_graph.h"
#include "gui/widgets/list_box.h"
#include "gui/widgets/list_item_label.h"
#include "gui/widgets/mouse_cursor.h"
#include "gui/widgets/option_selector.h"
#include "gui/widgets/page_container.h"
#include "gui/widgets/progress_bar.h"
#include "gui/widgets/separator_line.h"
#include "gui/widgets/tree_node_container.h"
#include "gui/widgets/vertical_list_container.h"

ITEM_RECORD* gLastShownRecord = nullptr;
uint8_t gTreeSwitched = 0;
uint8_t gCursorHiddenByWindow = 0;
int32_t gWindowTimerIndex = -1;
uint8_t gWindowTimerSet = 0;

namespace {

// The shown window's root gets the window timer once a second.
constexpr uint32_t kWindowTimerTicks = 10;

template <typename T, typename... Args>
CWidget* Make(CView* parent, Args... args) {
  T* widget = new T(parent, args...);
  // The constructor leaves two references; the parent view's keeps the widget alive.
  widget->Release();
  return widget;
}

// The windows that hide the mouse cursor while they are shown.
bool IsCursorlessWindow(const ITEM_NODE* tree) {
  return tree != nullptr && (tree == gConfirmDialog || tree == gPasswordDialogTree ||
                             tree == gListPopupTree || tree == gFrontPageTree);
}

// The view under which a node's widget is made.
CView* ParentViewFor(const ITEM_NODE* node) {
  const ITEM_NODE* parent = node->parent;
  if (parent == nullptr) return CRootElement::GetInstance()->GetContentRootView();
  if (parent->type_code == kWidgetPlainView) return NodeView(parent);
  if (parent->widget == nullptr) return nullptr;
  return parent->widget->GetContainerView();
}

// Whether the tree's root widget is already one of the windows under the content root.
bool IsShownWindow(const ITEM_NODE* root) {
  CView* view = NodeView(root);
  return view != nullptr && view->GetParent() == CRootElement::GetInstance()->GetContentRootView();
}

void KeepWindowTimerOn(ITEM_NODE* root) {
  CView* view = NodeView(root);
  CTimerTable* timers = CTimerTable::GetInstance();
  if (view != nullptr && gWindowTimerSet == 0) {
    gWindowTimerIndex = -1;
    for (int i = 0; i < kTimerTableEntries; ++i) {
      VIEW_TIMER_ENTRY& entry = timers->GetViewTimer(i);
      if (entry.active) continue;
      entry.active = true;
      entry.target = view;
      entry.period_ticks = kWindowTimerTicks;
      entry.countdown = kWindowTimerTicks;
      gWindowTimerIndex = i;
      break;
    }
    gWindowTimerSet = 1;
    return;
  }
  if (root != ShownWindow() && gWindowTimerIndex >= 0) {
    VIEW_TIMER_ENTRY& entry = timers->GetViewTimer(gWindowTimerIndex);
    entry.target = view;
    // An entry whose view died stopped; a new target starts it again.
    entry.active = true;
    entry.period_ticks = kWindowTimerTicks;
    if (entry.countdown == 0) entry.countdown = kWindowTimerTicks;
  }
}

// The cursor protocol's window (its pointer-operated input panel) stays off the four windows
// without a cursor and comes back with any other.
void ChooseCursorFor(const ITEM_NODE* tree) {
  CMouseCursor* cursor = GetMouseCursor();
  CView* view = cursor != nullptr ? cursor->GetView() : nullptr;
  const bool cursorless = IsCursorlessWindow(tree);
  if (gCursorHiddenByWindow == 1) {
    if (!cursorless) {
      ToggleMouseCursor();
      gCursorHiddenByWindow = 0;
    }
    return;
  }
  if (view == nullptr || !view->IsVisible()) return;
  if (cursorless) {
    ToggleMouseCursor();
    gCursorHiddenByWindow = 1;
  } else {
    view->BringToFront();
  }
}

}  // namespace

CView* NodeView(const ITEM_NODE* node) {
  if (node == nullptr || node->widget == nullptr) return nullptr;
  if (node->type_code == kWidgetPlainView) return reinterpret_cast<CView*>(node->widget);
  return node->widget->GetView();
}

CWidget* CreateWidgetForNode(ITEM_NODE* node, CView* parent) {
  if (node == nullptr) return nullptr;
  switch (node->type_code) {
    case kWidgetLabel:
      return Make<CLabel>(parent);
    case kWidgetButton:
      return Make<CButton>(parent);
    case kWidgetCheckBox:
      return Make<CCheckBox>(parent);
    case kWidgetListBox:
      return Make<CListBox>(parent);
    case kWidgetImage:
      return Make<CImageControl>(parent);
    case kWidgetEditBox:
      return Make<CEditBox>(parent);
    case kWidgetPlainView: {
      // A parentless screen-sized view stands in for the widget.
      auto* view = new CView(nullptr);
      view->SetWidth(static_cast<int32_t>(gScreenWidth));
      view->SetHeight(static_cast<int32_t>(gScreenHeight));
      return reinterpret_cast<CWidget*>(view);
    }
    case kWidgetOptionSelector:
      return Make<COptionSelector>(parent);
    case kWidgetDate:
      return Make<CDateControl>(parent);
    case kWidgetTime:
      return Make<CTimeControl>(parent);
    case kWidgetClock:
      return Make<CClockWidget>(parent);
    case kWidgetProgressBar:
      return Make<CProgressBar>(parent);
    case kWidgetListItemLabel:
      return Make<CListItemLabel>(parent, parent != nullptr ? parent->GetWidth() : 0,
                                  CListItemLabel::Kind::kStandalone);
    case kWidgetTimerImage:
      return Make<CLineGraph>(parent);
    case kWidgetImageWithText:
      return Make<CImageWithText>(parent);
    case kWidgetSeparatorLine:
      return Make<CSeparatorLine>(parent);
    case kWidgetAnimatedImage:
      return Make<CAnimatedImage>(parent);
    case kWidgetCrossFadeImage:
      return Make<CCrossFadeImage>(parent);
    case kWidgetIconButton:
      return Make<CIconButton>(parent);
    case kWidgetToggleButton:
      return Make<CItemButton>(parent);
    case kWidgetPageContainer:
      return Make<CPageContainer>(parent);
    case kWidgetVerticalList:
      return Make<CVerticalListContainer>(parent);
    case kWidgetHorizontalList:
      return Make<CHorizontalListContainer>(parent);
    case kWidgetFlow:
      return Make<CFlowContainer>(parent);
    case kWidgetDragList:
      return Make<CDragListContainer>(parent);
    case kWidgetTreeNode:
      return Make<CTreeNodeContainer>(parent);
    case kWidgetDialogContainer:
      return Make<CDialogContainer>(parent);
    case kWidgetSetupPageContainer:
      return Make<CVornSetupPageContainer>(parent);
    case kWidgetFanCurve:
      return Make<CFanCurveContainer>(parent);
    default:
      // The value bar, text input, sliding panel and pointer-tracking containers come with the
      // windows that use them.
      return nullptr;
  }
}

void CreateNodeWidgets(ITEM_NODE* root) {
  if (root == nullptr) return;
  if (root->widget == nullptr) {
    CView* parent = ParentViewFor(root);
    if (parent != nullptr || root->type_code == kWidgetPlainView) {
      root->widget = CreateWidgetForNode(root, parent);
    }
  }
  for (ITEM_NODE* child = root->first_child; child != nullptr; child = child->next) {
    CreateNodeWidgets(child);
  }
}

void BindNodeWidget(ITEM_NODE* node) {
  if (node == nullptr || node->widget == nullptr || node->type_code == kWidgetPlainView) return;
  CWidget* widget = node->widget;
  widget->SetCallbackContext(reinterpret_cast<uint64_t>(node->record));
  if (node->attributes != nullptr) widget->ApplyAttributes(node->attributes);
  const bool setup_label = node->record != nullptr && node->record != kNoRecord &&
                           node->record->kind == kItemSetup && node->type_code == kWidgetLabel;
  if (node->callback_flag != 0 || setup_label) widget->SetCallback(HandleItemEvent);
}

void BindOrRefreshNodeTree(ITEM_NODE* root, int mode) {
  if (root == nullptr) return;
  if (root->type_code != kWidgetPlainView) {
    if (mode == kBind) {
      BindNodeWidget(root);
    } else if (mode == kRefreshLayout) {
      RefreshNodeLayout(root);
    }
  }
  for (ITEM_NODE* child = root->first_child; child != nullptr; child = child->next) {
    BindOrRefreshNodeTree(child, mode);
  }
}

void DestroyNodeWidgets(ITEM_NODE* root) {
  if (root == nullptr) return;
  // A plain view has no parent that would take it down with the rest: each goes by itself,
  // after the widgets made under it.
  for (ITEM_NODE* child = root->first_child; child != nullptr; child = child->next) {
    DestroyNodeWidgets(child);
  }
  if (CView* view = NodeView(root)) {
    if (CView* parent = view->GetParent()) {
      // The parent's reference is the last one: the view's subtree and its widgets go with it.
      parent->RemoveChild(view);
    } else if (root->type_code == kWidgetPlainView) {
      delete view;
    }
  }
  root->widget = nullptr;
}

void ShowNodeTree(ITEM_NODE* root, ITEM_RECORD* focus) {
  if (root == nullptr) return;
  CApplication* application = CApplication::GetInstance();
  CRedrawManager* redraw = CRedrawManager::GetInstance();
  if (CView* tooltip = redraw->GetTooltipView()) {
    tooltip->SendToBack();
    tooltip->Invalidate();
  }
  gTreeSwitched = 0;

  const bool shown_before = IsShownWindow(root);
  if (!shown_before) {
    CreateNodeWidgets(root);
    BindOrRefreshNodeTree(root, kBind);
    gTreeSwitched = 1;
    application->CancelPointerGestures();
    application->ClearFocusLists();
  } else {
    NodeView(root)->BringToFront();
    if (root->record != gLastShownRecord) gTreeSwitched = 1;
    if (gTreeSwitched != 0) {
      application->CancelPointerGestures();
      application->ClearFocusLists();
    }
  }

  ApplyNodeUpdates(root);
  KeepWindowTimerOn(root);

  if (focus != nullptr) {
    ITEM_NODE* focus_node = FindNodeByItem(focus, root);
    if (CView* focus_view = NodeView(focus_node)) application->SetFocusView(focus_view);
  }
  if (CFocusManager* focus_manager = CPointerDispatcher::GetInstance()->GetFocusManager()) {
    focus_manager->EnsureFocus();
  }
  CView* view = NodeView(root);
  if (shown_before && gTreeSwitched != 0 && view != nullptr) view->Invalidate();
  ChooseCursorFor(root);
  redraw->SetKeyView(view);
  NoteShownWindow(root);
  gTreeSwitched = 0;
  gLastShownRecord = root->record;
}

void ShowReturnTree() { ShowNodeTree(ReturnWindow(), ReturnFocus()); }
