// The Advanced mode's pages: page node trees built from the engine's pages on demand, and the
// switch between them (tabs, submenus, the way back from a sub-page).
#include <cstring>
#include <string_view>

#include "browser/engine/condition_lookup.h"
#include "browser/engine/control_conditions.h"
#include "browser/engine/dynamic_forms.h"
#include "browser/engine/front_end_services.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/engine/language_list.h"
#include "browser/engine/registration_state.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/pool.h"
#include "frontend/confirm_dialog.h"
#include "frontend/exit_actions.h"
#include "frontend/front_end_state.h"
#include "frontend/item_events.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/faq_box.h"
#include "frontend/pages/hardware_monitor_panel.h"
#include "frontend/pages/qx_page.h"
#include "frontend/pages/setup_page_builder.h"
#include "frontend/pages/setup_page_layout.h"
#include "frontend/tools/board_info.h"
#include "frontend/tools/quick_picks.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"
#include "gui/framework/deferred_update_list.h"
#include "gui/framework/focus_manager.h"
#include "gui/framework/loop_phase_handler.h"
#include "gui/framework/notification_code.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/framework/widget.h"
#include "gui/widgets/page_container.h"
#include "uefi/ifr.h"

// Turns engine pages into node trees when they are needed, hangs them under the page area of the
// frame and switches between them by hiding one and showing another. GoToPage and OnTabActivated
// find the node or build it, ShowPageNode does the common part of the switch, and FocusPage then
// places the focus. The globals below are the shared state: gPageList repeats the page area's
// first child and has to be refreshed once nodes were linked or unlinked, and the current and
// previous node must not outlive the trees they point at. Code that frees a page therefore
// destroys its widgets, unlinks it and clears such pointers.
ITEM_NODE* gCurrentPageNode = nullptr;
ITEM_NODE* gPreviousPageNode = nullptr;
uint16_t gCurrentFormId = kFormMain;
ITEM_RECORD* gMainPagesFocus = nullptr;
uint8_t gFocusRequest = 0;
uint8_t gLeftByEscape = 0;
uint16_t gTabGroupKey = 0;
ITEM_NODE* gPageList = nullptr;
bool gShowFormOnePage = false;
PATH_LIMIT gPathLimit = {};

namespace {

// The nine pages built with the frame.
constexpr uint16_t kFixedPages[] = {10001, 10004, 10009, 10010, 10003, 10013, 10015, 10017, 10018};
constexpr std::u16string_view kSeparatorText = u":--:";
// Live readings: a status up to this one gives status + 1 readings, any other one reading.
constexpr uint8_t kLastCountedStatus = 3;
constexpr uint8_t kStatusRailVoltage = 255;
constexpr uint8_t kLiveReadingSeconds = 3;
// Item status values that have a style of their own.
constexpr uint8_t kStatusStyles = 4;
constexpr uint8_t kOneOfStatusStyles = 5;

ITEM_NODE* PageArea() { return FindNodeByOwnId(gMainPagesRoot, kFramePageArea); }

// Casts without a check, so the node must be a page node with a real record. The walks over
// gPageList test for kNoRecord but not for the node's code, which is why nothing but page nodes
// may hang under the page area.
PAGE_RECORD* PageOf(const ITEM_NODE* page_node) {
  return static_cast<PAGE_RECORD*>(page_node->record->data);
}

// Decides whether an engine page may get a node. A withdrawn or absent form set and the two
// role-only forms are refused outright. Form 1 is refused only when it belongs to
// kOnePageFormSetGuid and gShowFormOnePage is off; form 1 of another form set, or of one whose
// GUID is not found, stays a page.
bool IsAdmitted(const PAGE_RECORD* page) {
  if (page->hii_handle == kFormSetAbsent || page->hii_handle == kFormSetWithdrawn) return false;
  if (page->form_id == kFormHidden || page->form_id == kFormGroup) return false;
  if (page->form_id == kFormOnePage && !gShowFormOnePage) {
    const EFI_GUID* guid = PageFormSetGuid(page);
    if (guid != nullptr && std::memcmp(guid, &kOnePageFormSetGuid, sizeof(EFI_GUID)) == 0) {
      return false;
    }
  }
  return true;
}

const uint8_t* QuestionOp(const CONTROL_RECORD* control) {
  return reinterpret_cast<const uint8_t*>(control->question_opcode);
}

// Whether a text control reads ":--:", the board's mark of a rule across the page.
bool IsSeparatorText(const CONTROL_RECORD* control) {
  // The type test comes first, so that the string look-up is spent on text controls alone.
  if (ControlType(control) != kControlText) return false;
  CHAR16* text = GetHiiString(reinterpret_cast<EFI_HII_HANDLE>(control->hii_handle),
                              control->prompt_token, nullptr);
  const bool separator = text != nullptr && std::u16string_view(text) == kSeparatorText;
  // The comparison above has to be finished before this point, because the string view refers to
  // this buffer.
  FreePoolBuffer(text);
  return separator;
}

// Maps the engine's conditions to an item state. A check-only control is hidden before its
// conditions are evaluated; otherwise suppressed hides the row, grayed out disables it and any
// other result leaves it normal.
uint8_t RowState(const CONTROL_RECORD* control) {
  if (IsCheckOnlyControl(control)) return kItemHidden;
  switch (EvaluateControlConditions(control)) {
    case kConditionSuppressed:
      return kItemHidden;
    case kConditionGrayedOut:
      return kItemDisabled;
    default:
      return kItemNormal;
  }
}

// A window item of the page tree.
ITEM_NODE* NewWindowNode(uint32_t code, void* data, int32_t view_id, int32_t type_code) {
  // The kind marks the record as a window item rather than a setup control. RowControl relies on
  // this to skip the header row of a sub-page, which has the same code as a control's row but no
  // control behind it.
  ITEM_NODE* node = NewSetupNode(code, data, view_id, type_code);
  if (node != nullptr) node->record->kind = kItemWindow;
  return node;
}

// The tuning pages show the board's live readings of a control between its title and its value:
// the two memory channels of a controller register, or the voltage of a rail. The readings
// refresh every few seconds while their page is shown.
void AddLiveReadings(ITEM_NODE* row, ITEM_NODE* title, const PAGE_RECORD* page,
                     CONTROL_RECORD* control) {
  // Readings exist only on the two status forms, for one-of and string controls, and only when the
  // board supplies the provider; otherwise the row keeps just its title and value.
  const uint16_t type = ControlType(control);
  if ((page->form_id != kFormStatusA && page->form_id != kFormStatusB) ||
      (type != kControlOneOf && type != kControlString) ||
      gBoardInfoProviders.has_live_tuning_value == nullptr) {
    return;
  }
  uint8_t status = 0;
  if (!gBoardInfoProviders.has_live_tuning_value(control->prompt_token, &status)) return;
  ApplyStatusStyle(title, status);
  // Status 0 gives one reading and status 3 gives four, with views 30781 to 30784. A status above
  // 3 gives a single reading: 255 takes kViewRailReading, and 7, for example, takes
  // kViewOtherReading.
  const bool one_reading = status > kLastCountedStatus;
  const uint8_t readings = one_reading ? 1 : static_cast<uint8_t>(status + 1);
  for (uint8_t k = 0; k < readings; ++k) {
    int32_t view = kViewLiveReadingFirst + k;
    if (one_reading) view = status == kStatusRailVoltage ? kViewRailReading : kViewOtherReading;
    ITEM_NODE* reading = NewSetupNode(kCodeBoardValue, control, view, kWidgetLabel);
    if (reading == nullptr) return;
    reading->value_type = kValueText;
    reading->record->form_id = page->form_id;
    // For counted statuses live_kind is the index of the reading, 0 to 3; for a single reading it
    // is the status itself. The two ranges do not overlap, since a single reading has a status of
    // at least 4.
    reading->record->live_kind = one_reading ? status : k;
    reading->record->refresh_countdown = kLiveReadingSeconds;
    reading->record->refresh_reload = kLiveReadingSeconds;
    AppendChildNode(row, reading);
  }
}

// The control's row: a flow container holding its title and value.
void AddControlRow(ITEM_NODE* body, const PAGE_RECORD* page, CONTROL_RECORD* control) {
  const uint16_t type = ControlType(control);
  // A subtitle is recognised by control type or by the opcode behind the control. The opcode test
  // needs the null check, because a control may have no question opcode.
  const bool subtitle_opcode =
      QuestionOp(control) != nullptr && IfrOpCode(QuestionOp(control)) == EFI_IFR_SUBTITLE_OP;
  const bool separator = IsSeparatorText(control);
  int32_t row_view = kStyleRow;
  int32_t title_view = kStylePlainTitle;
  int32_t title_widget = kWidgetLabel;
  bool title_callback = false;
  if (type == kControlSubmenu) {
    row_view = kStyleSubmenuRow;
    title_view = kStyleButtonTitle;
    title_widget = kWidgetButton;
    title_callback = true;
  } else if (type == kControlPassword || type == kControlAction || type == kControlResetButton) {
    title_view = kStyleButtonTitle;
    title_widget = kWidgetButton;
    title_callback = true;
  } else if (type == kControlSubtitle || subtitle_opcode) {
    row_view = kStyleHeadingRow;
    title_view = type == kControlSubtitle ? kStyleSubtitle : kStyleSubtitleOpcode;
  } else if (type == kControlText) {
    row_view = kStyleHeadingRow;
    title_view = kStyleTextTitle;
    if (separator) {
      title_view = kViewSeparatorTitle;
      title_widget = kWidgetSeparatorLine;
    }
  } else if (type == kControlDate || type == kControlTime) {
    row_view = kStyleDateTimeRow;
  } else if (type == kControlCheckbox) {
    title_view = kStyleCheckBoxTitle;
  } else if (type == kControlOneOf) {
    title_view = kStyleOneOfTitle;
  }
  // The information form replaces the styles chosen above with wide ones, so this has to follow
  // the type chain. A separator keeps its own style, since it is drawn as a line and not as text.
  if (page->form_id == kFormInformation) {
    if (type == kControlSubtitle || subtitle_opcode) title_view = kStyleWideSubtitle;
    if (type == kControlText && !separator) title_view = kStyleWideTextTitle;
  }

  ITEM_NODE* row = NewSetupNode(kCodeControlGroup, control, row_view, kWidgetFlow);
  if (row == nullptr) return;
  row->callback_flag = 1;
  row->record->help_callback = ShowControlHelp;
  // The state is taken from the conditions as they stand when the row is built.
  row->record->state = RowState(control);
  AppendChildNode(body, row);

  ITEM_NODE* title = NewSetupNode(kCodeControlTitle, control, title_view, title_widget);
  if (title == nullptr) return;
  // A separator gets no value type: its ":--:" is a mark for the builder and not text to display.
  title->value_type = separator ? 0 : kValueText;
  title->control_data_kind = 201;
  title->callback_flag = title_callback ? 1 : 0;
  AppendChildNode(row, title);

  // These kinds have nothing to show beside the title, so the row ends here. An action button is
  // not among them and goes on to get a value node.
  if (type == kControlSubmenu || type == kControlPassword || type == kControlResetButton ||
      subtitle_opcode || separator || type == kControlSubtitle) {
    return;
  }
  // Called between appending the title and appending the value, because the order of the children
  // puts the readings between the two. It may also change the title's view id.
  AddLiveReadings(row, title, page, control);
  // View and widget type start as 0 and are filled in by GetControlWidgetType. The wide style for
  // the information form is set after that call so that it is not overwritten.
  ITEM_NODE* value = NewSetupNode(kCodeControlValue, control, 0, 0);
  if (value == nullptr) return;
  GetControlWidgetType(value, control);
  if (page->form_id == kFormInformation && type == kControlText) {
    value->view_id = kStyleWideTextValue;
  }
  const uint8_t step = static_cast<uint8_t>((control->flags & kControlRefreshCountMask) >>
                                            kControlRefreshCountShift);
  if (step != 0) {
    // The refresh count is scaled by type with whole-number division. A count of 30 becomes 6 for
    // a date or time, 3 for other controls, and stays 30 for an action; a count below 10 on an
    // ordinary control becomes 0.
    uint8_t countdown = step;
    if (type == kControlDate || type == kControlTime) {
      countdown = step / 5;
    } else if (type != kControlAction) {
      countdown = step / 10;
    }
    value->record->refresh_countdown = countdown;
  } else if (page->form_id == kFormMonitor && type == kControlOneOf &&
             (control->flags & kControlInteractive) != 0) {
    // An interactive one-of on the monitor form that brings no refresh count of its own gets a
    // countdown of 3, reloaded with 3.
    value->record->refresh_countdown = 3;
    value->record->refresh_reload = 3;
  }
  AppendChildNode(row, value);
}

// A page node: the page, its path above and the body that holds its rows.
ITEM_NODE* BuildPageNode(PAGE_RECORD* page) {
  ITEM_NODE* page_node = NewSetupNode(kCodePage, page, kViewPage, kWidgetPageContainer);
  if (page_node == nullptr) return nullptr;
  page_node->record->page_number = page->page_id;
  page_node->record->form_id = page->form_id;

  // A page directly under the current tab group, or without a parent, is a tab's own page. Any
  // other parent makes it a sub-page, whose path is shown on the back button in the header, so its
  // title is left without a value.
  const bool sub_page = page->parent_page != gTabGroupKey && page->parent_page != 0;
  auto* path = static_cast<WINDOW_ITEM_DATA*>(AllocZeroedBuffer(sizeof(WINDOW_ITEM_DATA)));
  ITEM_NODE* title =
      NewWindowNode(sub_page ? kCodeFixedText : kCodePagePath, path, kViewPageTitle, kWidgetLabel);
  if (title != nullptr) {
    if (path != nullptr) path->token = page->page_id;
    title->value_type = sub_page ? 0 : kValueText;
    AppendChildNode(page_node, title);
  } else {
    // Without a title node nothing refers to the path buffer, so it is released here.
    FreePoolBuffer(path);
  }

  ITEM_NODE* body = NewSetupNode(kCodePageControls, page, kViewPageBody, kWidgetVerticalList);
  if (body == nullptr) return page_node;
  body->record->page_number = page->page_id;
  body->record->form_id = page->form_id;
  AppendChildNode(page_node, body);
  if (sub_page) AddPageHeader(body, page);

  // Control records are reached by offset from the start of the control area. A control that
  // matches the dynamic template may stand for a list, so BuildControlItem adds its items through
  // a cursor that starts at the body; other controls get one row each.
  for (UINTN i = 0; i < page->control_count; ++i) {
    auto* control =
        reinterpret_cast<CONTROL_RECORD*>(gSetupTables.control_area + page->ControlOffsets()[i]);
    const VARIABLE_KEYED_RECORD* list = nullptr;
    if (GetConditionVariable(control, &list) == kDynamicTemplateValue && list != nullptr) {
      ITEM_NODE* cursor = body;
      BuildControlItem(&cursor, control, list, kDynamicBuild);
    } else {
      AddControlRow(body, page, control);
    }
  }
  // The favourites tab lists each favourite as the row its own page gives it.
  if (page->form_id == kFormFavourites) {
    // Cleared as the list is built, so that OnTabActivated drops the favourites page again only
    // after a later change.
    gQuickPicksChanged = false;
    BuildQuickPicksPage(body);
  }
  // Runs last, when the rows are in place and their view ids, which AddControlRow and
  // ApplyStatusStyle may have altered, are final.
  ApplyLayoutTable(page_node, kSetupPageLayout);
  return page_node;
}

// Links the page node under the page area, which also makes it part of gPageList.
void AddPageNode(ITEM_NODE* page_node) {
  ITEM_NODE* area = PageArea();
  if (area == nullptr) return;
  AppendChildNode(area, page_node);
  // Taken from the area again each time, because the first page added turns the list head from
  // null into a node.
  gPageList = area->first_child;
}

// Gives null when the page has no widget yet, so the page must have been through ShowPageNode or
// ShowNodeTree to yield a focus target.
CView* FirstFocusableOf(ITEM_NODE* page_node) {
  CView* view = NodeView(page_node);
  if (view == nullptr) return nullptr;
  return view->FindNextFocusable(view->GetFirstChild());
}

// Returns to the remembered control when a rebuild asked for it, otherwise goes to the first
// control that can take the focus. Both request flags are cleared even if the control is no longer
// found, so a request counts for one showing only. The focus change is flushed before the
// notification is posted to the newly focused view.
void FocusPage(ITEM_NODE* page_node) {
  if (gFocusRequest != 0 || gPageRebuilt != 0) {
    gFocusRequest = 0;
    gPageRebuilt = 0;
    if (CWidget* widget = FindFocusItemWidget(page_node)) {
      CApplication::GetInstance()->SetFocusView(widget->GetView());
      CDeferredUpdateList::GetInstance()->Flush();
      widget->GetView()->PostNotify(kNotifyFocusSetByProgram);
      return;
    }
  }
  if (CView* first = FirstFocusableOf(page_node)) {
    CApplication::GetInstance()->SetFocusView(first);
  }
}

// Set while FocusTab moves the focus; OnTabActivated reads it and then switches pages without a
// slide.
bool gFocusTabRunning = false;

// Shows the page node in the page area: the common part of a page switch.
void ShowPageNode(ITEM_NODE* page_node, bool apply_on_page) {
  HideAllPages();
  SelectPageTab(page_node->record->page_number);
  RememberReturnFocus(page_node->record);
  SetCurrentPageIndex(page_node->record->page_number);
  // Set before the refresh: the page's live readings are read only while it is the one shown.
  gCurrentFormId = page_node->record->form_id;
  RefreshNodeValues(page_node);
  RebuildPageOnVisibility(page_node, PageOf(page_node));
  gTreeSwitched = 1;
  // Widgets are made at the first showing and kept afterwards, so later visits go through the
  // refresh above and skip this step.
  if (page_node->widget == nullptr) {
    CreateNodeWidgets(page_node);
    BindOrRefreshNodeTree(page_node, kBind);
  }
  ApplyNodeUpdates(apply_on_page ? page_node : gMainPagesRoot);
  // The old current node becomes the previous one, which is the pair SlidePages animates. Showing
  // the page that is already shown makes both pointers name the same node.
  gPreviousPageNode = gCurrentPageNode;
  gCurrentPageNode = page_node;
  if (CView* view = NodeView(page_node)) {
    view->SetVisible(true);
    view->Invalidate();
  }
}

}  // namespace

// ---- Building -------------------------------------------------------------------------------

namespace {

// Frees the nodes that the page builder and the panel allocated one by one under a frame node.
void FreeChildNodes(ITEM_NODE* parent) {
  if (parent == nullptr) return;
  ITEM_NODE* child = parent->first_child;
  while (child != nullptr) {
    ITEM_NODE* next = child->next;
    RemoveChildNode(parent, child);
    FreePageNodeTree(child);
    child = next;
  }
}

}  // namespace

void FreeAdvancedMode() {
  if (gMainPagesRoot == nullptr) return;
  // Widgets go before the nodes they belong to, while the tree can still be walked from its root.
  DestroyNodeWidgets(gMainPagesRoot);
  ITEM_NODE* area = PageArea();
  if (area != nullptr) {
    ITEM_NODE* page = area->first_child;
    while (page != nullptr) {
      ITEM_NODE* next = page->next;
      RemoveChildNode(area, page);
      FreePageNodeTree(page);
      page = next;
    }
  }
  // Pages, tabs and monitor rows are separate allocations hung into the frame, so they are taken
  // out before FreeWindowTree releases the frame itself.
  FreeTabNodes(FindNodeByOwnId(gMainPagesRoot, kFrameTabStrip));
  FreeChildNodes(FindNodeByOwnId(gMainPagesRoot, kFrameMonitorRows));
  FreeWindowTree(gMainPagesRoot);
  gMainPagesRoot = nullptr;
  ForgetListCounts();
  // These pointers refer to nodes and records that have just been freed, so they are reset before
  // the next build can read them.
  gPageList = nullptr;
  gCurrentPageNode = nullptr;
  gPreviousPageNode = nullptr;
  gMainPagesFocus = nullptr;
}

// Frees an earlier build, builds the frame and then fills it. Only a failure of the frame is
// reported; a fixed page that cannot be built is left out, and GoToPage or OnTabActivated tries
// again when it is asked for.
EFI_STATUS BuildAdvancedMode() {
  FreeAdvancedMode();
  // The pages write the texts of dynamic entries into every language of the platform.
  if (gLanguageCount == 0) LoadPlatformLanguages();
  // FreeAdvancedMode returns early when there was no frame, so the page state is cleared here for
  // that case as well.
  gCurrentPageNode = nullptr;
  gPreviousPageNode = nullptr;
  gPageList = nullptr;
  EFI_STATUS status = BuildAdvancedFrame();
  if (EFI_ERROR(status)) return status;
  BuildAdvancedTabs();
  BuildFaqBox();
  BuildHardwareMonitorPanel();
  SetDriverFormsPageIndex(0);
  for (const uint16_t form_id : kFixedPages) {
    PAGE_RECORD* page = FindPageRecord(form_id);
    if (page == nullptr) continue;  // a board without this form
    // The group form is in the list but is never a page; IsAdmitted would refuse it too.
    if (form_id == kFormGroup) continue;
    // Guards against a second node with the same page number, of which FindPageNode would return
    // only the first.
    if (FindPageNode(page->page_id) == nullptr) {
      BuildSetupPages(page->page_id, page->page_id + 1);
    }
  }
  gQuickPicksNavigation = false;
  gQuickPicksStep = kQuickPicksStepDeeper;
  gQuickPicksDepth = 0;
  return EFI_SUCCESS;
}

// The range is half open: 7 and 8 build page 7 alone. The first index without a page record ends
// the loop, while a page that is not admitted is merely skipped. It does not look for existing
// nodes, so callers check with FindPageNode first.
void BuildSetupPages(UINTN first_page, UINTN end_page) {
  // Before the Advanced mode is built there is nowhere to hang a page; it builds its own.
  if (PageArea() == nullptr) return;
  for (UINTN index = first_page; index < end_page; ++index) {
    PAGE_RECORD* page = nullptr;
    if (GetPageRecord(index, &page) != EFI_SUCCESS) break;
    if (!IsAdmitted(page)) continue;
    if (ITEM_NODE* node = BuildPageNode(page)) AddPageNode(node);
  }
}

// Adds the header as the first row of the body, so it must run before the control rows are
// appended. If the button's data cannot be allocated, the row stays behind empty.
void AddPageHeader(ITEM_NODE* body, PAGE_RECORD* page) {
  ITEM_NODE* row = NewWindowNode(kCodeControlGroup, nullptr, kViewPageHeaderRow, kWidgetFlow);
  if (row == nullptr) return;
  AppendChildNode(body, row);
  auto* data = static_cast<BACK_BUTTON_DATA*>(AllocZeroedBuffer(sizeof(BACK_BUTTON_DATA)));
  if (data == nullptr) return;
  // The item record is the first member of BACK_BUTTON_DATA, which lets the same pointer serve as
  // window item data and as the button's own data in OnPageBackButton.
  data->item.on_event = OnPageBackButton;
  data->page = page;
  data->item.token = page->page_id;
  data->parent_number = page->parent_page;
  data->form_id = page->form_id;
  ITEM_NODE* back = NewWindowNode(kCodePagePath, data, kViewBackButton, kWidgetButton);
  if (back == nullptr) {
    // The button node did not come into being, so the data has no owner and is freed here.
    FreePoolBuffer(data);
    return;
  }
  back->value_type = kValueText;
  back->callback_flag = 1;
  AppendChildNode(row, back);
}

void ApplyStatusStyle(ITEM_NODE* title, uint8_t status) {
  if (title == nullptr) return;
  if (title->view_id == kStyleOneOfTitle) {
    // For a one-of title the statuses 0 to 3 select a style of their own and anything higher, 255
    // included, takes offset 4. The choice depends on the title's present view id, so the call
    // works on a title that has not been restyled yet.
    title->view_id = kStyleStatusOneOfTitle + (status < kOneOfStatusStyles - 1 ? status : 4);
  } else {
    title->view_id = kStyleStatusTitle + (status < kStatusStyles - 1 ? status : 4);
  }
}

// ---- Look-ups -------------------------------------------------------------------------------

ITEM_NODE* FindPageNode(UINTN page_index) {
  ITEM_NODE* area = gMainPagesRoot != nullptr ? PageArea() : nullptr;
  if (area == nullptr) return nullptr;
  for (ITEM_NODE* node = area->first_child; node != nullptr; node = node->next) {
    // kNoRecord is a marker and not a record, so it is ruled out before a field of the record is
    // read.
    if (node->record == kNoRecord || node->record->code != kCodePage) continue;
    if (IsPageNodeListedToDrop(node)) continue;
    if (node->record->page_number == page_index) return node;
  }
  return nullptr;
}

// Looks for a node with the form id of `page` whose stored page number is out of date. Suppose a
// node was built as page 14: if page 14 now has another form id, or no page 14 exists, that node
// is returned. A node whose number still fits is passed over.
ITEM_NODE* FindMovedPageNode(const PAGE_RECORD& page) {
  ITEM_NODE* area = gMainPagesRoot != nullptr ? PageArea() : nullptr;
  if (area == nullptr) return nullptr;
  for (ITEM_NODE* node = area->first_child; node != nullptr; node = node->next) {
    if (node->record == kNoRecord || node->record->code != kCodePage ||
        node->record->form_id != page.form_id) {
      continue;
    }
    PAGE_RECORD* numbered = nullptr;
    if (GetPageRecord(node->record->page_number, &numbered) != EFI_SUCCESS ||
        numbered->form_id != node->record->form_id) {
      return node;
    }
  }
  return nullptr;
}

// Compares form ids only, so the first match in the order of the page area wins when two form sets
// use the same id.
ITEM_NODE* FindPageNodeByForm(uint16_t form_id) {
  ITEM_NODE* area = gMainPagesRoot != nullptr ? PageArea() : nullptr;
  if (area == nullptr) return nullptr;
  for (ITEM_NODE* node = area->first_child; node != nullptr; node = node->next) {
    if (node->record == kNoRecord || node->record->code != kCodePage) continue;
    if (IsPageNodeListedToDrop(node)) continue;
    if (node->record->form_id == form_id) return node;
  }
  return nullptr;
}

// Either output pointer may be null. The values are read from the engine's page record, so the
// node must not outlast the tables it was built from.
bool GetPageNodeForm(const ITEM_NODE* node, uint64_t* hii_handle, uint16_t* form_id) {
  if (node == nullptr || node->record == kNoRecord || node->record->code != kCodePage) {
    return false;
  }
  const PAGE_RECORD* page = PageOf(node);
  if (hii_handle != nullptr) *hii_handle = page->hii_handle;
  if (form_id != nullptr) *form_id = page->form_id;
  return true;
}

void HideAllPages() {
  ITEM_NODE* area = gMainPagesRoot != nullptr ? PageArea() : nullptr;
  if (area == nullptr) return;
  for (ITEM_NODE* node = area->first_child; node != nullptr; node = node->next) {
    if (CView* view = NodeView(node)) view->SetVisible(false);
  }
}

FOCUS_KEYS ControlFocusKeys(const CONTROL_RECORD* control) {
  // Two keys are compared together, so controls that share a question id are still told apart by
  // their prompts.
  return {control->question_id, control->prompt_token};
}

namespace {
// The remembered control of each page, by page number.
constexpr UINTN kRememberedPages = 512;
// Entries start as two zeros, which match only a row whose question id and prompt are both 0.
// Pages numbered 512 and up are neither stored nor looked up, and fall back to their first
// control.
FOCUS_KEYS gRememberedFocus[kRememberedPages] = {};

// Gives the control behind a row, or null for anything else among the body's children. The kind
// test matters for the sub-page header, whose data is no control.
const CONTROL_RECORD* RowControl(const ITEM_NODE* row) {
  if (row->record == kNoRecord || row->record->kind != kItemSetup ||
      row->record->code != kCodeControlGroup) {
    return nullptr;
  }
  return static_cast<const CONTROL_RECORD*>(row->record->data);
}
}  // namespace

namespace {
// The help that the help line shows, kept by its string so that another language can show it
// again; a handle that is not live is no help.
struct SHOWN_HELP {
  uint64_t hii_handle;
  EFI_STRING_ID token;
};
SHOWN_HELP gShownHelp = {};

void ShowHelpLine(const SHOWN_HELP& shown_help) {
  ITEM_NODE* help = FindNodeByOwnId(gMainPagesRoot, kFrameHelpLine);
  if (help == nullptr || help->widget == nullptr) return;
  // Stored only once the help line is known to have a widget, so RefreshControlHelp repeats what
  // was last sent to it.
  gShownHelp = shown_help;
  const bool live =
      shown_help.hii_handle != kFormSetAbsent && shown_help.hii_handle != kFormSetWithdrawn;
  CHAR16* text = live ? GetHiiString(reinterpret_cast<EFI_HII_HANDLE>(shown_help.hii_handle),
                                     shown_help.token, nullptr)
                      : nullptr;
  static constexpr CHAR16 kEmpty[] = u"";
  const CHAR16* shown = text != nullptr ? text : kEmpty;
  UINTN size = 0;
  while (shown[size] != 0) ++size;
  help->widget->SetValueType(kValueText);
  // The size is in bytes and includes the terminator: a text of four characters is passed as 10
  // bytes, and the empty text as 2.
  help->widget->SetValue(shown, (size + 1) * sizeof(CHAR16));
  FreePoolBuffer(text);
}
}  // namespace

// Also the means of clearing the help line: a non-zero flag, a missing row or a row without data
// shows empty help and leaves the remembered focus alone.
void ShowControlHelp(ITEM_RECORD* row, UINTN flag) {
  SHOWN_HELP help = {};
  if (flag == 0 && row != nullptr && row != kNoRecord && row->data != nullptr) {
    const auto* control = static_cast<const CONTROL_RECORD*>(row->data);
    // Tokens 0 and 0xFFFF count as no help. The control's keys are still remembered below, so a
    // control without help can get the focus back.
    if (control->help_token != 0 && control->help_token != 0xFFFF) {
      help = {control->hii_handle, control->help_token};
    }
    if (gCurrentPageNode != nullptr) {
      const uint16_t page = gCurrentPageNode->record->page_number;
      if (page < kRememberedPages) gRememberedFocus[page] = ControlFocusKeys(control);
    }
  }
  ShowHelpLine(help);
}

void RefreshControlHelp() { ShowHelpLine(gShownHelp); }

// Searches the rows of the body for the page's remembered keys, then takes the first child with a
// focusable widget. A row that matches but has no such child does not end the search.
CWidget* FindFocusItemWidget(ITEM_NODE* page_node) {
  if (page_node == nullptr) return nullptr;
  const uint16_t page = page_node->record->page_number;
  if (page >= kRememberedPages) return nullptr;
  const FOCUS_KEYS keys = gRememberedFocus[page];
  ITEM_NODE* body = FindControlContainer(page_node);
  if (body == nullptr) return nullptr;
  for (ITEM_NODE* row = body->first_child; row != nullptr; row = row->next) {
    const CONTROL_RECORD* control = RowControl(row);
    if (control == nullptr) continue;
    const FOCUS_KEYS row_keys = ControlFocusKeys(control);
    if (row_keys.first != keys.first || row_keys.second != keys.second) continue;
    for (ITEM_NODE* child = row->first_child; child != nullptr; child = child->next) {
      if (child->widget != nullptr && child->widget->GetView()->IsFocusable()) {
        return child->widget;
      }
    }
  }
  return nullptr;
}

// ---- Switching ------------------------------------------------------------------------------

namespace {
// The type code is checked before the cast, since a node's widget can be of another class. A page
// that has no widget yet gives null.
CPageContainer* PageWidget(ITEM_NODE* node) {
  if (node == nullptr || node->type_code != kWidgetPageContainer) return nullptr;
  return static_cast<CPageContainer*>(node->widget);
}
}  // namespace

// Reaches a slide only through the two page pointers, so it has to run before a switch changes
// them; GoToPage and OnTabActivated call it first for that reason.
void StopPageSlides() {
  // A slide ends where it would have ended: the page at rest, the previous one hidden.
  for (ITEM_NODE* node : {gPreviousPageNode, gCurrentPageNode}) {
    if (CPageContainer* page = PageWidget(node); page != nullptr && page->IsSliding()) {
      page->SetFadeOut(false);
      if (CView* view = page->GetView()) view->SetPosition(0, view->GetY());
    }
  }
}

void SlidePages() {
  StopPageSlides();
  if (CPageContainer* previous = PageWidget(gPreviousPageNode)) {
    previous->SetFadeOut(true);
    previous->StartSlide();
  }
  if (CPageContainer* current = PageWidget(gCurrentPageNode)) {
    current->SetFadeOut(false);
    current->StartSlide();
  }
  CApplication::GetInstance()->BroadcastLoopPhase(kLoopPhaseAnimation);
}

// Does nothing visible when the page can neither be found nor built. The favourites depth is
// changed only after the node is there, so such a call does not count as a step.
void GoToPage(UINTN page_index) {
  StopPageSlides();
  ITEM_NODE* page_node = FindPageNode(page_index);
  if (page_node == nullptr) {
    BuildSetupPages(page_index, page_index + 1);
    page_node = FindPageNode(page_index);
    if (page_node == nullptr) return;
  }
  // Tracks how far the user has gone from the favourites tab. Starting at 0, opening a favourite
  // gives 1 and a submenu from there 2; one step back gives 1 again. The step then returns to
  // "deeper", so a back step has to be announced before each call.
  if (gQuickPicksNavigation) {
    if (gQuickPicksStep == kQuickPicksStepBack) {
      if (gQuickPicksDepth > 0) --gQuickPicksDepth;
    } else if (gQuickPicksStep == kQuickPicksStepDeeper) {
      ++gQuickPicksDepth;
    }
    gQuickPicksStep = kQuickPicksStepDeeper;
  }
  ShowPageNode(page_node, false);
  FocusPage(page_node);
}

namespace {
// Frees a built page so that its next showing builds it anew.
void DropPageNode(UINTN page_index) {
  ITEM_NODE* page_node = FindPageNode(page_index);
  ITEM_NODE* area = PageArea();
  if (page_node == nullptr || area == nullptr) return;
  DestroyNodeWidgets(page_node);
  // Unlinking may remove the head of the list, so gPageList is read again, and both page pointers
  // are cleared if they named this node, before it is freed.
  RemoveChildNode(area, page_node);
  gPageList = area->first_child;
  if (gCurrentPageNode == page_node) gCurrentPageNode = nullptr;
  if (gPreviousPageNode == page_node) gPreviousPageNode = nullptr;
  FreePageNodeTree(page_node);
}
}  // namespace

// Shows the page the tab last had open, which can be a sub-page. The node is found or built,
// shown, focused, and the slide is started last, when both pages have their final roles.
void OnTabActivated(ITEM_RECORD* tab) {
  if (tab == nullptr || tab == kNoRecord) return;
  auto* data = static_cast<TAB_DATA*>(tab->data);
  StopPageSlides();
  if (data->form_id == kFormFavourites) {
    OpenQuickPicksTab(tab);
  } else {
    // Leaving through another tab ends favourites navigation; SelectPageTab would otherwise keep
    // marking the favourites tab.
    gQuickPicksNavigation = false;
  }
  // The list changed since it was built, so its node is freed and the look-up that follows finds
  // none and builds it anew.
  if (data->form_id == kFormFavourites && gQuickPicksChanged) DropPageNode(data->own_page);
  ITEM_NODE* page_node = FindPageNode(data->shown_page);
  if (page_node == nullptr) {
    BuildSetupPages(data->shown_page, data->shown_page + 1);
    page_node = FindPageNode(data->shown_page);
  }
  if (page_node == nullptr) {
    // The sub-page went with its form set: the tab shows its own page again.
    data->shown_page = data->own_page;
    page_node = FindPageNode(data->own_page);
    if (page_node == nullptr) return;
  }
  // Saved first because ShowPageNode overwrites gCurrentFormId.
  const uint16_t previous_form = gCurrentFormId;
  ShowPageNode(page_node, true);
  gQuickPicksStep = kQuickPicksStepDeeper;
  // Follows ShowPageNode, which set the return focus to the page's record; here it becomes the
  // tab.
  RememberReturnFocus(tab);
  FocusPage(page_node);
  // No slide when the form stays the same, as the previous and current node may then be one and
  // the same, nor while FocusTab is moving the focus.
  if (!gFocusTabRunning && previous_form != gCurrentFormId && GetSetupFlagForFrontEnd()) {
    SlidePages();
  }
  gMainPagesFocus = tab;
}

void AddSetupControlRow(ITEM_NODE* body, const PAGE_RECORD* page, CONTROL_RECORD* control) {
  AddControlRow(body, page, control);
}

EFI_STATUS OnTabActivatedCallback(ITEM_RECORD* tab, INTN) {
  OnTabActivated(tab);
  return EFI_SUCCESS;
}

// Marks the tab a page belongs to and stores the page in it, so that the next press of that tab
// opens the same page. For page 12 under page 7, with page 7 directly in the tab group, the tab of
// page 7 gets 12 as its shown page.
void SelectPageTab(uint16_t page_number) {
  ITEM_NODE* strip = FindNodeByOwnId(gMainPagesRoot, kFrameTabStrip);
  if (strip == nullptr) return;
  uint16_t form_id = kFormFavourites;
  if (!gQuickPicksNavigation) {
    PAGE_RECORD* page = nullptr;
    uint16_t top = page_number;
    // Climbs to the page directly below the group. The limit of 64 steps ends the climb even if
    // the parent links form a loop, and a number without a page record leaves the tabs unchanged.
    for (UINTN guard = 0; guard < 64; ++guard) {
      if (GetPageRecord(top, &page) != EFI_SUCCESS) return;
      if (page->parent_page == gTabGroupKey || page->parent_page == 0) break;
      top = page->parent_page;
    }
    form_id = page->form_id;
  }
  for (ITEM_NODE* tab = strip->first_child; tab != nullptr; tab = tab->next) {
    auto* data = static_cast<TAB_DATA*>(tab->record->data);
    if (data == nullptr || data->form_id != form_id) continue;
    data->shown_page = page_number;
    // The tab of the shown page stays marked while the focus is in the page.
    CView* strip_view = NodeView(strip);
    if (strip_view != nullptr && tab->widget != nullptr) {
      strip_view->SetCurrentChild(tab->widget->GetView());
      strip_view->UpdateCurrentMark();
    }
  }
}

// Does nothing for a tab that has no widget. The flush happens before the flag is cleared, so that
// whatever the focus change sets off still sees gFocusTabRunning.
void FocusTab(uint16_t form_id) {
  ITEM_NODE* strip = FindNodeByOwnId(gMainPagesRoot, kFrameTabStrip);
  if (strip == nullptr) return;
  gFocusTabRunning = true;
  for (ITEM_NODE* tab = strip->first_child; tab != nullptr; tab = tab->next) {
    auto* data = static_cast<TAB_DATA*>(tab->record->data);
    if (data == nullptr || data->form_id != form_id || tab->widget == nullptr) continue;
    CApplication::GetInstance()->SetFocusView(tab->widget->GetView());
    CDeferredUpdateList::GetInstance()->Flush();
    break;
  }
  gFocusTabRunning = false;
}

void ShowFirstPage() {
  ITEM_NODE* page_node = FindPageNodeByForm(kFormMain);
  if (page_node == nullptr) {
    if (PAGE_RECORD* page = FindPageRecord(kFormMain)) {
      BuildSetupPages(page->page_id, page->page_id + 1);
      page_node = FindPageNodeByForm(kFormMain);
    }
  }
  if (page_node == nullptr) return;
  gCurrentPageNode = page_node;
  SetCurrentPageIndex(page_node->record->page_number);
  // ShowNodeTree comes before HideAllPages and the main page is made visible after it; in another
  // order the page would end up hidden or the others would stay on screen.
  ShowNodeTree(gMainPagesRoot, nullptr);
  HideAllPages();
  FocusTab(kFormMain);
  if (CView* view = NodeView(page_node)) {
    view->SetVisible(true);
    view->BringToFront();
  }
  gCurrentFormId = kFormMain;
  // Comes after FocusTab, so that the focus ends in the page and not on its tab.
  FocusPage(page_node);
}

EFI_STATUS OnPageBackButton(ITEM_RECORD* record, INTN) {
  if (record == nullptr || record == kNoRecord) return EFI_INVALID_PARAMETER;
  const auto* data = static_cast<const BACK_BUTTON_DATA*>(record->data);
  // One step away from the favourites, the page's parent is not where the user came from, so the
  // button leads to the favourites tab. At greater depth it goes to the parent page as usual.
  if (gQuickPicksNavigation && gQuickPicksDepth == 1) {
    if (PAGE_RECORD* favourites = FindPageRecord(kFormFavourites)) {
      gQuickPicksStep = kQuickPicksStepBack;
      GoToPage(favourites->page_id);
    }
    return EFI_SUCCESS;
  }
  // Announced before GoToPage, which reads the step to lower the depth and then resets it.
  gQuickPicksStep = kQuickPicksStepBack;
  GoToPage(data->parent_number);
  return EFI_SUCCESS;
}

void RebuildAllPageNodes() {
  ITEM_NODE* area = gMainPagesRoot != nullptr ? PageArea() : nullptr;
  if (area == nullptr) return;
  const bool shown = gCurrentPageNode != nullptr && gCurrentPageNode->record != kNoRecord;
  // Number and form id are copied now, because the node they come from is freed in the loop below.
  const UINTN shown_page = shown ? gCurrentPageNode->record->page_number : 0;
  const uint16_t shown_form = shown ? gCurrentPageNode->record->form_id : 0;
  // Focus lists and pointer hover are cleared before widgets are destroyed, so that neither refers
  // to a view that is gone.
  CApplication::GetInstance()->ClearFocusLists();
  CApplication::GetInstance()->ResetPointerHover();
  ITEM_NODE* node = area->first_child;
  while (node != nullptr) {
    ITEM_NODE* next = node->next;
    if (node->record != kNoRecord && node->record->code == kCodePage) {
      // A return focus inside this tree would point at a freed record, so it is forgotten first.
      if (ReturnFocus() != nullptr && FindNodeByItem(ReturnFocus(), node) != nullptr) {
        RememberReturnFocus(nullptr);
      }
      DestroyNodeWidgets(node);
      RemoveChildNode(area, node);
      FreePageNodeTree(node);
    }
    node = next;
  }
  gPageList = area->first_child;
  gCurrentPageNode = nullptr;
  gPreviousPageNode = nullptr;
  if (!shown) return;
  // The page that was shown comes back built from the new tables, where its form now is.
  PAGE_RECORD* page = nullptr;
  // The number alone is not enough, since pages can move. If page 14 was shown and its form is now
  // page 15, the form ids differ and the page is found by its form; if the form is gone, no page
  // is shown.
  if (GetPageRecord(shown_page, &page) == EFI_SUCCESS && page->form_id == shown_form) {
    GoToPage(shown_page);
  } else if (PAGE_RECORD* moved = FindPageRecord(shown_form)) {
    GoToPage(moved->page_id);
  }
}

void DropPageNodesWithoutPage() {
  ITEM_NODE* area = gMainPagesRoot != nullptr ? PageArea() : nullptr;
  if (area == nullptr) return;
  ITEM_NODE* node = area->first_child;
  while (node != nullptr) {
    // Read before the node may be freed. A node is kept only if its number still leads to the same
    // form and to the very record it points at; an equal form id in a new record is not enough.
    ITEM_NODE* next = node->next;
    PAGE_RECORD* page = nullptr;
    // The favourites tab's rows are other pages' controls, which the rebinding of its own
    // page does not reach: it is built again from the new tables when it is shown.
    const bool kept = node->record == kNoRecord || node->record->code != kCodePage ||
                      (GetPageRecord(node->record->page_number, &page) == EFI_SUCCESS &&
                       page->form_id == node->record->form_id && node->record->data == page &&
                       page->form_id != kFormFavourites);
    // The shown page stays until the user leaves it; the engine marks it withdrawn.
    if (!kept && node != gCurrentPageNode) {
      if (node->widget != nullptr) {
        CApplication::GetInstance()->ClearFocusLists();
        CApplication::GetInstance()->ResetPointerHover();
      }
      if (gPreviousPageNode == node) gPreviousPageNode = nullptr;
      if (ReturnFocus() != nullptr && FindNodeByItem(ReturnFocus(), node) != nullptr) {
        RememberReturnFocus(nullptr);
      }
      RemoveChildNode(area, node);
      DestroyNodeWidgets(node);
      FreePageNodeTree(node);
    }
    node = next;
  }
  // Refreshed once after the loop, as the first page may be among those removed.
  gPageList = area->first_child;
}

// Works on pages that already have a node and builds none, unlike GoToPage; a number without a
// node has no effect. Nodes of absent or withdrawn form sets are passed over.
void GoToPageByNumber(uint16_t page_number) {
  for (ITEM_NODE* node = gPageList; node != nullptr; node = node->next) {
    if (node->record == kNoRecord || IsPageNodeListedToDrop(node)) continue;
    const PAGE_RECORD* page = PageOf(node);
    if (page->hii_handle == kFormSetAbsent || page->hii_handle == kFormSetWithdrawn) continue;
    if (page->page_id == page_number) {
      ShowPage(node, PageOf(node));
      return;
    }
  }
}

void ExitCurrentForm(UINTN) {
  for (ITEM_NODE* node = gPageList; node != nullptr; node = node->next) {
    if (node->record == kNoRecord || IsPageNodeListedToDrop(node)) continue;
    const PAGE_RECORD* page = PageOf(node);
    if (page->hii_handle == kFormSetAbsent || page->hii_handle == kFormSetWithdrawn) continue;
    if (page->page_id != gCurrentPageIndex) continue;
    // A parent number of 0 or 1 counts as the top, where leaving means the exit question; with
    // parent 7 the user goes to page 7 instead.
    if (page->parent_page > 1) {
      GoToPageByNumber(page->parent_page);
    } else {
      AskConfirm(exit_questions::kExitWithoutSaving, kActionLeavePages);
    }
    return;
  }
}

namespace {
// The item whose widget had the focus when F7 left the main pages.
ITEM_RECORD* gFocusBeforeQxMode = nullptr;

// Searches the node itself first and then its children in depth, and gives the node whose widget
// owns exactly this view. A null view finds nothing, so nodes without widgets do not match by
// accident.
ITEM_NODE* NodeOfView(ITEM_NODE* node, const CView* view) {
  if (node == nullptr || view == nullptr) return nullptr;
  if (NodeView(node) == view) return node;
  for (ITEM_NODE* child = node->first_child; child != nullptr; child = child->next) {
    if (ITEM_NODE* found = NodeOfView(child, view)) return found;
  }
  return nullptr;
}

// Falls back to the return focus when the focused view belongs to no node of the main pages or to
// a node without a record.
ITEM_RECORD* FocusedMainPagesItem() {
  const CView* focused = CPointerDispatcher::GetInstance()->GetFocusManager()->GetFocusedView();
  ITEM_NODE* node = NodeOfView(gMainPagesRoot, focused);
  return node != nullptr && node->record != kNoRecord ? node->record : ReturnFocus();
}
}  // namespace

void ReturnToMainPages() {
  ITEM_RECORD* focus = gFocusBeforeQxMode != nullptr ? gFocusBeforeQxMode : gMainPagesFocus;
  // Used once: a later return without a new F7 press starts from gMainPagesFocus.
  gFocusBeforeQxMode = nullptr;
  // A record that went with a rebuilt page is no item any more.
  if (FindNodeByItem(focus, gMainPagesRoot) == nullptr) focus = gMainPagesFocus;
  // The readings are those of now, not those of when the pages were last shown.
  ReadHardwareMonitor();
  // Without a page that has widgets there is nothing to bring back, so the first page is set up
  // from the start.
  if (gCurrentPageNode == nullptr || NodeView(gCurrentPageNode) == nullptr) {
    SetReturnWindow(gMainPagesRoot, gMainPagesFocus);
    ShowNodeTree(gMainPagesRoot, gMainPagesFocus);
    ShowFirstPage();
    return;
  }
  // The page shown when the user left comes back as it was, with its focus.
  SetReturnWindow(gMainPagesRoot, focus);
  // Values are refreshed before the tree is shown, so the page appears with the present settings
  // and readings.
  RefreshNodeValues(gMainPagesRoot);
  ShowNodeTree(gMainPagesRoot, focus);
}

// Works as a toggle: on the QX page it leads back to the Advanced mode, on the main pages it leads
// to the QX page. The null tests are needed because a null shown window would otherwise equal a
// root that is not built.
void OnQxModeKey() {
  if (ShownWindow() == gQxPageRoot && gQxPageRoot != nullptr) {
    SwitchToAdvancedMode();
    return;
  }
  if (ShownWindow() != gMainPagesRoot || gMainPagesRoot == nullptr) return;
  // Taken before the switch, while the focus is still in the main pages.
  gFocusBeforeQxMode = FocusedMainPagesItem();
  SwitchToQxMode();
}

EFI_STATUS OnQxModeButton(ITEM_RECORD*, INTN) {
  OnQxModeKey();
  return EFI_SUCCESS;
}
