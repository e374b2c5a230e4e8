/*
 * Builds and shows the window in which a fan's profile and manual curve are chosen, and carries
 * the choice through to the fan controller. Opening it reloads the fan tables, builds a node tree
 * with one button and one graph per fan, and gives each graph a copy of its fan's active table
 * scaled to graph pixels. The handlers then act on one shared selection, gCurrentGraph, changing
 * its widget first and bringing the controls beside it into line. Choosing a profile, moving the
 * type switch or pressing Apply ends in WriteFanSettings, which converts the points back to
 * degrees and PWM units for ApplyFanProfile. Dragged points and the fan-off toggle stay pending in
 * the widget until Apply or Undo.
 */
#include "frontend/tools/fan_window.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "browser/engine/hii_string.h"
#include "browser/engine/protocol_event.h"
#include "browser/lib/pool.h"
#include "frontend/front_end_state.h"
#include "frontend/item_events.h"
#include "frontend/message_box.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/qx_page.h"
#include "frontend/password_dialog.h"
#include "frontend/string_tokens.h"
#include "frontend/tools/board_info.h"
#include "frontend/tools/fan_graph_scale.h"
#include "frontend/tools/fan_profile_chart.h"
#include "frontend/tools/fan_tables.h"
#include "frontend/tools/fan_window_table.h"
#include "frontend/tools/hot_key_tools.h"
#include "frontend/window_stack.h"
#include "frontend/window_tree_reuse.h"
#include "gui/framework/application.h"
#include "gui/framework/root_element.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/tooltip.h"
#include "gui/framework/view.h"
#include "gui/widgets/button.h"
#include "gui/widgets/fan_curve_container.h"
#include "gui/widgets/icon_button.h"
#include "uefi/smart_fan.h"

// Null until the window is first opened. The tree outlives leaving the window: it is torn down by
// the next OpenFanWindow, just before a new one is built.
ITEM_NODE* gFanWindowRoot = nullptr;

namespace {

using namespace fan_window;

constexpr int32_t kValueNone = 0;
constexpr uint8_t kSwitchTableA = 1;
// OpenFanWindow receives these two as its event, and they count as hover only when an item comes
// with them.
constexpr uint32_t kHoverEntered = 0;
constexpr uint32_t kHoverLeft = 1;
// OnFanSelect receives these as its second argument; a value other than these two means that the
// fan itself was chosen.
constexpr uint32_t kFanSelectFocusLost = 0;
constexpr uint32_t kFanSelectFocusTaken = 1;
constexpr uint32_t kFullDuty = 255;
// The button's tooltip stands below the pointer when there is room for it on the screen.
constexpr int32_t kTooltipRoomX = 115;
constexpr int32_t kTooltipRoomY = 57;
constexpr int32_t kTooltipDrop = 32;
constexpr int32_t kTooltipWidth = 115;
constexpr int32_t kTooltipHeight = 25;

// ---- Window state --------------------------------------------------------------------------

std::vector<FAN_NODE_BLOCK*> gRunTimeNodes;
// The graphs' tables, in graph pixels, which their attributes point to.
FAN_TABLE gGraphTables[kFanRows] = {};
// The graph node the handlers act on, or null when no fan has one. It points into a block owned by
// gRunTimeNodes, so it must be cleared before those blocks are freed.
ITEM_NODE* gCurrentGraph = nullptr;
// The type switch's record: its position (kSwitchTableA for table A) and its handler.
WINDOW_SELECTOR_DATA gTypeSwitch = {};

ITEM_NODE* Node(uint32_t own_id) { return FindNodeByOwnId(gFanWindowRoot, own_id); }
CWidget* WidgetOf(uint32_t own_id) {
  ITEM_NODE* node = Node(own_id);
  return node != nullptr ? node->widget : nullptr;
}
CFanCurveContainer* Graph(ITEM_NODE* node) {
  return node != nullptr ? static_cast<CFanCurveContainer*>(node->widget) : nullptr;
}
CFanCurveContainer* CurrentGraph() { return Graph(gCurrentGraph); }
// Valid just for nodes whose record carries a FAN_ITEM_DATA, as those from NewFanNode do; the cast
// is unchecked, so do not pass a row of the fixed table.
const FAN_ITEM_DATA* FanData(const ITEM_NODE* node) {
  return node != nullptr ? static_cast<const FAN_ITEM_DATA*>(node->record->data) : nullptr;
}

// Allocates node, record and data as one block and links them to each other, so the block must
// stay where it is while the tree uses it. gRunTimeNodes owns the block; callers merely link it
// into the tree. Returns null when the pool is exhausted.
FAN_NODE_BLOCK* NewFanNode(uint16_t token, uint32_t value_type, int32_t type_code, uint32_t code,
                           int32_t own_id, int32_t view_id) {
  auto* block = static_cast<FAN_NODE_BLOCK*>(AllocZeroedBuffer(sizeof(FAN_NODE_BLOCK)));
  if (block == nullptr) return nullptr;
  block->data.item.token = token;
  block->record.kind = kItemWindow;
  block->record.code = code;
  block->record.data = &block->data;
  block->node.record = &block->record;
  block->node.value_type = static_cast<int32_t>(value_type);
  block->node.type_code = type_code;
  block->node.own_id = own_id;
  block->node.view_id = view_id;
  block->node.update_level = kUpdateLayout;
  gRunTimeNodes.push_back(block);
  return block;
}

void FreeRunTimeNodes() {
  for (FAN_NODE_BLOCK* block : gRunTimeNodes) {
    // The attributes and the text are allocations of their own, reached through the block, so they
    // go before it.
    FreeAttributeList(&block->node.attributes);
    FreeAndNull(&block->record.text);
    FreePoolBuffer(block);
  }
  gRunTimeNodes.clear();
}

// The widget's state and whether the pointer reaches it.
void SetEnabled(CWidget* widget, bool enabled) {
  // Null is accepted here and in SetShown, so that callers can pass WidgetOf's result straight on
  // even if the row has no widget.
  if (widget == nullptr) return;
  widget->SetStateAndAppearance(enabled ? kWidgetNormal : kWidgetDisabled);
  widget->GetView()->SetHitTarget(enabled);
  widget->RegisterFocusable();
}

void SetShown(CWidget* widget, bool shown) {
  if (widget != nullptr) widget->GetView()->SetVisible(shown);
}

// A table with its manual curve raised to the fan's minimum, scaled for a graph.
FAN_TABLE GraphTableOf(const FAN_TABLE& active) {
  // Works on a copy: the active table keeps its real units, because it is also the one the
  // platform reads.
  FAN_TABLE table = active;
  FAN_CURVE& manual = table.curves[kFanSlotManual];
  for (int i = 0; i < kFanCurvePoints; ++i) {
    // With a minimum duty of 60, for example, a stored duty of 40 is drawn at 60 and one of 90
    // stays at 90.
    manual.temperature[i] = std::max(manual.temperature[i], table.minimum_temperature);
    manual.duty[i] = std::max(manual.duty[i], table.minimum_duty);
  }
  // The last point is pinned to full speed whatever was stored, so the hottest end of the curve
  // runs the fan at 255 of 255.
  manual.duty[kFanCurvePoints - 1] = kFullDuty;
  // Scaling comes last, since the minimums and the full duty above are in degrees and PWM units,
  // not in pixels.
  ScaleTableToGraph(&table);
  return table;
}

ITEM_NODE* GraphOfFan(uint32_t fan_id) {
  for (const FAN_ROW& fan : kFans) {
    if (fan.fan_id == fan_id) return FindFanGraph(fan.name_token);
  }
  return nullptr;
}

// ---- Helpers the handlers share ------------------------------------------------------------

void ShowGraphFrame(bool first) {
  // Exactly one of the two frames is visible: the first while the graph side is active, the second
  // while the fan list has the focus.
  SetShown(WidgetOf(kFrameOnId), first);
  SetShown(WidgetOf(kFrameOffId), !first);
}

void HideFanGraphs() {
  for (const FAN_ROW& fan : kFans) {
    if (CFanCurveContainer* graph = Graph(FindFanGraph(fan.name_token))) SetShown(graph, false);
  }
}

ITEM_NODE* FirstFanButton() {
  ITEM_NODE* list = Node(kFanListId);
  return list != nullptr ? list->first_child : nullptr;
}

// The button of the fan whose graph is shown stays marked while the focus is elsewhere.
void MarkFanButtons() {
  const FAN_ITEM_DATA* shown = FanData(gCurrentGraph);
  for (ITEM_NODE* button = FirstFanButton(); button != nullptr; button = button->next) {
    CView* view = NodeView(button);
    if (view == nullptr || view->GetDelegate() == nullptr) continue;
    // A fan's button and its graph are made with the same name token, which is what pairs them
    // here and in FindFanGraph.
    const bool marked = shown != nullptr && FanData(button)->item.token == shown->item.token;
    // Views whose mark is already right are skipped, so OnMarkChanged runs just for the button
    // that gains the mark and the one that loses it.
    if (view->IsMarked() == marked) continue;
    view->SetMarked(marked);
    view->GetDelegate()->OnMarkChanged();
  }
}

void ShowFanGraph(ITEM_NODE* node) {
  // The graphs share one area, so all are hidden before the chosen one is shown. A null node
  // leaves the area empty and clears the marks.
  HideFanGraphs();
  gCurrentGraph = node;
  if (CFanCurveContainer* graph = Graph(node)) {
    SetShown(graph, true);
    graph->GetView()->BringToFront();
  }
  MarkFanButtons();
}

// Mind the sense of the argument: true greys both buttons, false makes them usable.
void EnableUndoApply(bool disable) {
  SetEnabled(WidgetOf(kFanUndoId), !disable);
  SetEnabled(WidgetOf(kFanApplyId), !disable);
}

// Undo and Apply act only on a manual curve that was moved away from the applied one.
void UpdateUndoApply() {
  CFanCurveContainer* graph = CurrentGraph();
  // IsMoved alone is not enough: a point dragged away and back to its old place counts as moved,
  // yet the curves compare equal and the buttons stay grey.
  const bool changed = graph != nullptr && graph->GetMode() == kFanModeManual && graph->IsMoved() &&
                       ArePointsChanged();
  EnableUndoApply(!changed);
}

void FocusProfileButton(uint32_t mode) {
  for (uint32_t i = 0; i < kProfileCount; ++i) {
    CWidget* button = WidgetOf(kFanProfileStandardId + i);
    if (button == nullptr) continue;
    // Buttons are matched by the mode they stand for, not by position; a mode without a button
    // leaves the focus where it is.
    if (kProfileModes[i] == mode) CApplication::GetInstance()->SetFocusView(button->GetView());
  }
}

void ShowModeSwitch(bool shown) {
  CWidget* frame = WidgetOf(kSwitchFrameId);
  SetShown(frame, shown);
}

// The type switch of the current graph: none for a fan that has one table; on for table A.
void ShowTypeSwitch() {
  CFanCurveContainer* graph = CurrentGraph();
  if (graph == nullptr || graph->GetCurveType() == kFanCurveNoTypeSwitch) {
    ShowModeSwitch(false);
    return;
  }
  ShowModeSwitch(true);
  // The position is written to gTypeSwitch first because the widget is handed that field's address
  // and size, and the handler later reads the same record.
  gTypeSwitch.state = graph->GetCurveType() == kFanCurveTwoSlopes ? kSwitchTableA : 0;
  if (CWidget* type_switch = WidgetOf(kFanTypeSwitchId)) {
    type_switch->SetValue(&gTypeSwitch.state, sizeof(gTypeSwitch.state));
  }
}

// The toggle and its label are visible only if the fan's table supports fan off, and usable only
// in Manual; in another mode they stay visible but grey.
void UpdateFanOffToggle(bool supported, uint32_t mode) {
  CWidget* toggle = WidgetOf(kFanOffToggleId);
  CWidget* label = WidgetOf(kFanOffLabelId);
  SetShown(toggle, supported);
  SetShown(label, supported);
  if (!supported) return;
  SetEnabled(toggle, mode == kFanModeManual);
  SetEnabled(label, mode == kFanModeManual);
}

void ShowFanOffState() {
  CFanCurveContainer* graph = CurrentGraph();
  auto* toggle = static_cast<CIconButton*>(WidgetOf(kFanOffToggleId));
  if (graph == nullptr || toggle == nullptr) return;
  toggle->SetChecked(graph->GetFanOff());
  toggle->UpdateAppearance();
}

// Everything beside the fan list goes grey while a fan button has the focus.
void SetFanWindowFocusMode(bool disable) {
  ShowGraphFrame(!disable);
  CFanCurveContainer* graph = CurrentGraph();
  if (graph == nullptr) return;
  if (graph->GetMode() == kFanModeManual) {
    FAN_POINTS_LAYOUT* points = graph->GetPointsLayout();
    // The first and last points are left out: with five points, this touches indexes 1, 2 and 3.
    for (uint16_t i = 1; i + 1 < points->GetPointCount(); ++i) {
      CElement* element = points->GetPoint(i)->GetDelegate();
      if (element != nullptr) SetEnabled(static_cast<CWidget*>(element), !disable);
    }
  }
  SetEnabled(WidgetOf(kFanTypeSwitchId), !disable);
  for (uint32_t i = 0; i < kProfileCount; ++i) {
    SetEnabled(WidgetOf(kFanProfileStandardId + i), !disable);
  }
  if (disable) {
    EnableUndoApply(true);
  } else {
    // On return the buttons are not simply switched on: UpdateUndoApply decides from the curve
    // whether there is anything to undo or apply.
    UpdateUndoApply();
  }
  if (graph->GetTable().fan_off_supported != 0) {
    if (disable) {
      SetEnabled(WidgetOf(kFanOffToggleId), false);
      SetEnabled(WidgetOf(kFanOffLabelId), false);
    } else {
      UpdateFanOffToggle(true, graph->GetMode());
    }
  }
}

// The shown points as a curve in degrees and PWM units.
FAN_CURVE PointsAsCurve(const CFanCurveContainer& graph) {
  // GetPoints fills one flat array, all x values first and then all y values, so point i has its
  // temperature at i and its duty at kFanGraphPointCount + i.
  int32_t points[2 * kFanGraphPointCount];
  graph.GetPoints(points);
  FAN_CURVE curve;
  for (int i = 0; i < kFanCurvePoints; ++i) {
    curve.temperature[i] = static_cast<uint32_t>(points[i]);
    curve.duty[i] = static_cast<uint32_t>(points[kFanGraphPointCount + i]);
  }
  // Up to here the curve holds pixels; this turns it into degrees and PWM units in place.
  ScaleGraphToCurve(&curve);
  return curve;
}

void WriteFanSettings() {
  CFanCurveContainer* graph = CurrentGraph();
  if (graph == nullptr) return;
  // Takes the points as drawn, not the saved table, so callers must restore or save the points
  // before they get here.
  const FAN_CURVE curve = PointsAsCurve(*graph);
  ApplyFanProfile(graph->GetFanId(), graph->GetMode(), &curve, graph->GetCurveType(),
                  graph->GetFanOff() ? 1 : 0);
  if (GraphOfFan(graph->GetFanId()) != nullptr) RedrawFanProfileChart();
}

uint32_t ProfileModeOf(const ITEM_RECORD* item) {
  ITEM_NODE* node = FindNodeByItem(item, gFanWindowRoot);
  // kFanModeCount stands for "no profile"; SelectFanProfile rejects it with its range check.
  if (node == nullptr) return kFanModeCount;
  // The subtraction is unsigned, so an id below the first profile button wraps to a huge index
  // (one below gives 4294967295) and fails the same test as an id past the last.
  const uint32_t index = static_cast<uint32_t>(node->own_id) - kFanProfileStandardId;
  return index < kProfileCount ? kProfileModes[index] : kFanModeCount;
}

// ---- Building ------------------------------------------------------------------------------

void BuildFanWindowTable() {
  // The window's fixed rows come from the table; the fan buttons and graphs, whose number depends
  // on the board, are added afterwards by BuildFanWindow.
  gFanWindowRoot = BuildWindowTree(Table(), {kCodeZFanRoot, true, RowCode});
  if (gFanWindowRoot == nullptr) return;
  // The type switch keeps its position and its handler in a record of the window's.
  gTypeSwitch = {};
  gTypeSwitch.callback = OnFanTypeSwitch;
  if (ITEM_NODE* type_switch = Node(kFanTypeSwitchId)) {
    // Pointing the record at gTypeSwitch lets OnFanTypeSwitch and ShowTypeSwitch share one
    // position. It must be done before the tree is shown.
    type_switch->record->data = &gTypeSwitch;
    type_switch->callback_flag = 1;
  }
}

// Puts a pointer-valued attribute in front of the node's list, where the widget reads it.
void SetPointerAttribute(ITEM_NODE* node, uint32_t key, const void* pointer) {
  ATTRIBUTE_NODE* extra = nullptr;
  // The attribute carries the address itself, not the data behind it, so the target has to outlive
  // the node. On a failed allocation the list is left as it was.
  const auto address = reinterpret_cast<uint64_t>(pointer);
  if (!AppendAttributeNode(&extra, key, sizeof(address), &address)) return;
  extra->next = node->attributes;
  node->attributes = extra;
}

void BuildFanGraph(ITEM_NODE* area, const FAN_ROW& fan) {
  const FAN_TABLE* active = ActiveFanTable(fan.fan_id);
  if (active == nullptr) return;
  FAN_NODE_BLOCK* graph = NewFanNode(fan.name_token, kValueNone, kWidgetFanCurve, kCodeFanGraph,
                                     kFanGraphId, kGraphView);
  if (graph == nullptr) return;
  // The graph reports drags through its record's handler, which re-evaluates Undo and Apply.
  graph->data.item.on_event = OnFanCurveMoved;
  graph->data.fan_id = fan.fan_id;
  graph->data.index = fan.index;
  graph->node.callback_flag = 1;
  AppendChildNode(area, &graph->node);
  // One child per curve point, each with its own view id counted up from kPointFirstView, so that
  // the layout can address them separately. They are appended before the layout is applied.
  for (int j = 0; j < kFanCurvePoints; ++j) {
    FAN_NODE_BLOCK* point = NewFanNode(0, kValueNone, kWidgetButton, kCodeFixedText, kFanPointId,
                                       static_cast<int32_t>(kPointFirstView + j));
    if (point != nullptr) AppendChildNode(&graph->node, &point->node);
  }
  gGraphTables[fan.index] = GraphTableOf(*active);
  // The layout is computed from the unscaled active curve, while the widget gets the scaled copy
  // through its attribute.
  const std::vector<LAYOUT_ROW> layout = GraphLayout(active->curves[kFanSlotManual]);
  ApplyLayoutTable(&graph->node, layout.data());
  // gGraphTables is static, so the address stays good for the life of the window; each fan has its
  // own slot, chosen by its index.
  SetPointerAttribute(&graph->node, kAttrCurveTable, &gGraphTables[fan.index]);
}

void BuildFanWindow() {
  BuildFanWindowTable();
  if (gFanWindowRoot == nullptr) return;
  // The board's count is capped at the rows known here, which also bounds gGraphTables. A board
  // reporting 1 fan gets the first row alone.
  const UINTN fans = std::min<UINTN>(gBoardInfoProviders.fan_count, kFanRows);
  ITEM_NODE* list = Node(kFanListId);
  ITEM_NODE* area = Node(kFanGraphAreaId);
  if (list == nullptr || area == nullptr) return;
  for (UINTN i = 0; i < fans; ++i) {
    FAN_NODE_BLOCK* button = NewFanNode(kFans[i].name_token, kValueText, kWidgetButton,
                                        kCodeFanButton, kFanButtonId, kFanButtonView);
    if (button == nullptr) return;
    button->data.item.on_event = OnFanSelect;
    button->data.fan_id = kFans[i].fan_id;
    button->data.index = kFans[i].index;
    button->node.callback_flag = 1;
    AppendChildNode(list, &button->node);
  }
  ApplyLayoutTable(Node(kFanColumnId), kLayout);
  for (UINTN i = 0; i < fans; ++i) BuildFanGraph(area, kFans[i]);
}

void DiscardFanWindow() {
  if (gFanWindowRoot == nullptr) return;
  CApplication* application = CApplication::GetInstance();
  // Focus lists and hover state are dropped before the tree goes, so that the application keeps no
  // reference to a view about to be destroyed.
  application->ClearFocusLists();
  application->ResetPointerHover();
  gCurrentGraph = nullptr;
  DiscardWindowTree(&gFanWindowRoot);
  // The blocks are linked into the tree, so they are freed only once DiscardWindowTree is done
  // with it.
  FreeRunTimeNodes();
}

// Each graph takes the mode, fan-off state and type of its fan's active table.
void TakeActiveTables(bool reload) {
  for (const FAN_ROW& fan : kFans) {
    ITEM_NODE* node = FindFanGraph(fan.name_token);
    CFanCurveContainer* graph = Graph(node);
    const FAN_TABLE* active = ActiveFanTable(fan.fan_id);
    if (graph == nullptr || active == nullptr) continue;
    // Without reload just the mode and the fan-off state are taken, because BuildFanGraph has
    // already supplied the table. With reload the table is scaled afresh and the points are put
    // back last, from the new curve.
    if (reload) {
      gGraphTables[fan.index] = GraphTableOf(*active);
      graph->SetTable(gGraphTables[fan.index]);
    }
    graph->SetMode(active->mode);
    graph->SetFanOff(active->fan_off_enabled != 0);
    if (reload) graph->RestorePoints();
  }
}

// A button's name stands on one line in its middle: its text is as wide as the name, and the
// text is centred in the button.
void FitButtonTexts(ITEM_NODE* root) {
  for (ITEM_NODE* node = root->first_child; node != nullptr; node = node->next) {
    FitButtonTexts(node);
    // A value type of 0 means that the button shows no text, so there is nothing to fit.
    if (node->type_code != kWidgetButton || node->widget == nullptr || node->value_type == 0) {
      continue;
    }
    CView* text = static_cast<CButton*>(node->widget)->GetTextView();
    if (text == nullptr) continue;
    text->SetFitContent(false);
    text->SetFitHeight(false);
    text->SetFitWidth(true);
    // The value is refreshed after the fit flags change, so that the name is set again under the
    // new rules.
    RefreshNodeValue(node);
  }
}

void ShowFanWindow() {
  // The tree is shown first because the steps below work through the nodes' widgets and skip a
  // node that has none.
  ShowNodeTree(gFanWindowRoot, nullptr);
  FitButtonTexts(gFanWindowRoot);
  SetShown(WidgetOf(kFanTunedNoteId), false);
  ITEM_NODE* first = FirstFanButton();
  HideFanGraphs();
  ShowFanGraph(first != nullptr ? FindFanGraph(FanData(first)->item.token) : nullptr);
  // The mode must be in place before SetFanWindowFocusMode and the toggle code below, which read
  // it back from the graph.
  TakeActiveTables(false);
  // A graph shows its points where the applied manual curve has them.
  for (const FAN_ROW& fan : kFans) {
    if (CFanCurveContainer* graph = Graph(FindFanGraph(fan.name_token))) graph->RestorePoints();
  }
  CFanCurveContainer* graph = CurrentGraph();
  SetFanWindowFocusMode(false);
  ShowFanOffState();
  if (graph != nullptr) {
    UpdateFanOffToggle(graph->GetTable().fan_off_supported != 0, graph->GetMode());
    FocusProfileButton(graph->GetMode());
  } else {
    // Without a graph SetFanWindowFocusMode returns early, so the toggle is hidden and Undo and
    // Apply are greyed here instead.
    UpdateFanOffToggle(false, kFanModeStandard);
    EnableUndoApply(true);
  }
  ShowTypeSwitch();
  ShowGraphFrame(true);
}

CTooltip* Tooltip() { return static_cast<CTooltip*>(CRootElement::GetInstance()->GetTooltip()); }

void ShowButtonTooltip() {
  CTooltip* tooltip = Tooltip();
  if (tooltip == nullptr) return;
  CView* view = tooltip->GetView();
  const CApplication* application = CApplication::GetInstance();
  const int32_t px = application->GetPointerX();
  const int32_t py = application->GetPointerY();
  const CView* screen = CRootElement::GetInstance()->GetScreenView();
  // The room needed is the drop plus the height, 32 + 25 = 57, and the width, 115. On a 1024 by
  // 768 screen a pointer at (909, 711) just fits; one pixel further right or down and the tooltip
  // is not placed.
  if (screen != nullptr && px + kTooltipRoomX <= screen->GetWidth() &&
      py + kTooltipRoomY <= screen->GetHeight()) {
    view->SetPosition(px, py + kTooltipDrop);
    view->SetWidth(kTooltipWidth);
    view->SetHeight(kTooltipHeight);
    view->SetVisible(true);
    const PoolPtr<CHAR16> text(GetHiiString(gEngineHiiHandle, kStrFanButtonHint, nullptr));
    tooltip->SetText(text.get());
  }
  view->BringToFront();
}

}  // namespace

// ---- The handlers --------------------------------------------------------------------------

ITEM_NODE* FindFanGraph(uint16_t name_token) {
  ITEM_NODE* area = Node(kFanGraphAreaId);
  for (ITEM_NODE* graph = area != nullptr ? area->first_child : nullptr; graph != nullptr;
       graph = graph->next) {
    if (FanData(graph)->item.token == name_token) return graph;
  }
  return nullptr;
}

ITEM_NODE* CurrentFanGraph() { return gCurrentGraph; }

bool ArePointsChanged() {
  CFanCurveContainer* graph = CurrentGraph();
  if (graph == nullptr) return false;
  // The table holds graph pixels. Both curves go through the same conversion, so they are compared
  // in the units that would be applied, and rounding treats them alike.
  FAN_CURVE applied = graph->GetTable().curves[kFanSlotManual];
  ScaleGraphToCurve(&applied);
  const FAN_CURVE shown = PointsAsCurve(*graph);
  return std::memcmp(&applied, &shown, sizeof(FAN_CURVE)) != 0;
}

EFI_STATUS OpenFanWindow(ITEM_RECORD* item, INTN event) {
  if (item != nullptr && event == kHoverEntered) {
    ShowButtonTooltip();
    return EFI_SUCCESS;
  }
  if (item != nullptr && event == kHoverLeft) {
    if (CTooltip* tooltip = Tooltip()) {
      tooltip->GetView()->SendToBack();
      tooltip->GetView()->Invalidate();
    }
    return EFI_SUCCESS;
  }
  if (CTooltip* tooltip = Tooltip()) tooltip->GetView()->SetVisible(false);
  // The order matters: the old tree goes first, then the tables are reloaded, and only then is the
  // window built, since BuildFanGraph copies the active tables as they are at that moment.
  DiscardFanWindow();
  LoadFanTables();
  BuildFanWindow();
  if (gFanWindowRoot != nullptr) ShowFanWindow();
  return EFI_SUCCESS;
}

void OnFanKey() {
  if (ShownWindow() == nullptr || ModalWindowOpen()) return;
  // The key works from the main pages and the Qx page only, so it cannot open the window over
  // itself, another window or a modal one.
  if (ShownWindow() != gMainPagesRoot && ShownWindow() != gQxPageRoot) return;
  // The null item is what makes this an opening: event 0 together with an item would be taken for
  // the pointer entering the button.
  OpenFanWindow(nullptr, 0);
}

EFI_STATUS OnFanSelect(ITEM_RECORD* item, INTN extra) {
  if (extra == static_cast<INTN>(kFanSelectFocusTaken)) {
    SetFanWindowFocusMode(true);
    return EFI_SUCCESS;
  }
  if (extra == static_cast<INTN>(kFanSelectFocusLost)) {
    // Leaving the fan list hands the window back with Undo and Apply both at hand.
    SetFanWindowFocusMode(false);
    EnableUndoApply(false);
    return EFI_SUCCESS;
  }
  ITEM_NODE* button = FindNodeByItem(item, gFanWindowRoot);
  if (button == nullptr) return EFI_SUCCESS;
  ITEM_NODE* graph = FindFanGraph(FanData(button)->item.token);
  if (graph == nullptr) return EFI_SUCCESS;
  // The graph is switched first; the calls after it all read the mode, fan-off state and curve
  // type of the new current graph.
  ShowFanGraph(graph);
  SetFanWindowFocusMode(false);
  ShowFanOffState();
  UpdateFanOffToggle(CurrentGraph()->GetTable().fan_off_supported != 0, CurrentGraph()->GetMode());
  FocusProfileButton(CurrentGraph()->GetMode());
  ShowTypeSwitch();
  return EFI_SUCCESS;
}

EFI_STATUS SelectFanProfile(ITEM_RECORD* item, INTN step) {
  // Left and Right move along the profiles as along a slider: the neighbour is chosen at once.
  if (step != 0) {
    ITEM_NODE* node = FindNodeByItem(item, gFanWindowRoot);
    if (node == nullptr) return EFI_SUCCESS;
    // Signed on purpose: stepping left from the first profile gives -1, which is dropped below
    // instead of wrapping to a large id.
    const int32_t index = node->own_id - static_cast<int32_t>(kFanProfileStandardId);
    const int32_t next = index + (step < 0 ? -1 : 1);
    if (next < 0) return EFI_SUCCESS;
    if (next >= static_cast<int32_t>(kProfileCount)) {
      // Past Manual stands its fan-off toggle, where the toggle can be used.
      CWidget* toggle = WidgetOf(kFanOffToggleId);
      if (toggle != nullptr && toggle->GetView()->IsVisible() &&
          toggle->GetState() == kWidgetNormal) {
        CApplication::GetInstance()->SetFocusView(toggle->GetView());
      }
      return EFI_SUCCESS;
    }
    ITEM_NODE* neighbour = Node(kFanProfileStandardId + static_cast<uint32_t>(next));
    if (neighbour == nullptr || neighbour->widget == nullptr) return EFI_SUCCESS;
    CApplication::GetInstance()->SetFocusView(neighbour->widget->GetView());
    // From here on the neighbour is treated as the item chosen, so a key step and a click take the
    // same path.
    item = neighbour->record;
  }
  CFanCurveContainer* graph = CurrentGraph();
  const uint32_t mode = ProfileModeOf(item);
  if (graph == nullptr || mode >= kFanModeCount) return EFI_SUCCESS;
  if (mode == kFanModeManual) {
    // Brings the fan's active table into line with the type the graph shows before the manual
    // curve is read from it.
    SelectFanTable(graph->GetFanId(), static_cast<uint8_t>(graph->GetCurveType()), 0);
    if (const FAN_TABLE* active = ActiveFanTable(graph->GetFanId())) {
      FAN_TABLE table = graph->GetTable();
      // Only the manual curve is replaced; the graph's other curves and its type stay. Points
      // dragged but not applied are thus given up.
      table.curves[kFanSlotManual] = GraphTableOf(*active).curves[kFanSlotManual];
      gGraphTables[FanData(gCurrentGraph)->index] = table;
      graph->SetTable(table);
    }
  }
  graph->SetMode(mode);
  // The points are restored before WriteFanSettings reads them, so that entering Manual applies
  // the stored curve and not what the previous profile displayed.
  if (mode == kFanModeManual) graph->RestorePoints();
  ShowFanOffState();
  UpdateFanOffToggle(graph->GetTable().fan_off_supported != 0, mode);
  UpdateUndoApply();
  WriteFanSettings();
  return EFI_SUCCESS;
}

EFI_STATUS OnFanTypeSwitch(ITEM_RECORD* record, const int32_t*) {
  CFanCurveContainer* graph = CurrentGraph();
  const WINDOW_SELECTOR_DATA* type_switch = SelectorData(record);
  if (graph == nullptr || graph->GetCurveType() == kFanCurveNoTypeSwitch ||
      type_switch == nullptr) {
    return EFI_SUCCESS;
  }
  const uint8_t table_a = type_switch->state != 0 ? kSwitchTableA : 0;
  // The switch and the table choice run opposite ways: position 1 is table A, so use_b is 0;
  // position 0 gives use_b 1.
  const uint8_t use_b = table_a != 0 ? 0 : 1;
  SelectFanTable(graph->GetFanId(), use_b, 0);
  const FAN_TABLE* active = ActiveFanTable(graph->GetFanId());
  if (active == nullptr) return EFI_SUCCESS;
  // Read before the new table is set and put back afterwards, so that changing the table keeps the
  // profile.
  const uint32_t mode = graph->GetMode();
  FAN_TABLE table = GraphTableOf(*active);
  table.curve_type = use_b;
  gGraphTables[FanData(gCurrentGraph)->index] = table;
  graph->SetTable(table);
  // Table A has no fan off.
  graph->SetFanOff(table_a == 0 && active->fan_off_enabled != 0);
  graph->SetMode(mode);
  graph->RestorePoints();
  ShowFanOffState();
  UpdateFanOffToggle(table.fan_off_supported != 0, mode);
  // The switch takes effect at once, without Apply. In Manual this saves the points just restored,
  // so they must already be those of the new table.
  ApplyFanSettings(nullptr, 0);
  return EFI_SUCCESS;
}

EFI_STATUS OnFanOffToggle(ITEM_RECORD*, INTN) {
  CFanCurveContainer* graph = CurrentGraph();
  if (graph == nullptr || graph->GetMode() != kFanModeManual) return EFI_SUCCESS;
  graph->SetFanOff(!graph->GetFanOff());
  ShowFanOffState();
  // The toggle leaves the points alone, so UpdateUndoApply would find no difference; the graph is
  // marked as moved and the two buttons are enabled directly. Nothing reaches the controller until
  // Apply.
  graph->SetMoved(true);
  EnableUndoApply(false);
  graph->GetView()->Invalidate();
  return EFI_SUCCESS;
}

EFI_STATUS ApplyFanSettings(ITEM_RECORD*, INTN) {
  CFanCurveContainer* graph = CurrentGraph();
  if (graph == nullptr) return EFI_SUCCESS;
  // In Manual the points are saved into the graph's table before that table is copied to
  // gGraphTables, so that later comparisons and Undo start from the applied curve.
  if (graph->GetMode() == kFanModeManual) graph->SavePoints();
  gGraphTables[FanData(gCurrentGraph)->index] = graph->GetTable();
  WriteFanSettings();
  FocusProfileButton(graph->GetMode());
  EnableUndoApply(true);
  graph->GetView()->Invalidate();
  return EFI_SUCCESS;
}

EFI_STATUS UndoFanCurve(ITEM_RECORD*, INTN) {
  CFanCurveContainer* graph = CurrentGraph();
  if (graph == nullptr) return EFI_SUCCESS;
  // Other profiles have no pending points, so for them Undo just moves the focus and greys the
  // buttons.
  if (graph->GetMode() == kFanModeManual) {
    // The fan-off state goes back with the points.
    graph->SetFanOff(graph->GetTable().fan_off_enabled != 0);
    graph->RestorePoints();
    ShowFanOffState();
  }
  FocusProfileButton(graph->GetMode());
  EnableUndoApply(true);
  graph->GetView()->Invalidate();
  return EFI_SUCCESS;
}

EFI_STATUS OptimizeAllFans(ITEM_RECORD*, INTN) {
  // A board driver that listens for the request tunes the fans and stores what it found.
  SignalProtocolEvent(FAN_TUNING_REQUEST);
  LoadFanTables();
  DrawFanProfileChart(FindNodeByOwnId(gQxPageRoot, kQxFanChart));
  ShowNodeTree(gFanWindowRoot, nullptr);
  // Reload is needed here: the graphs exist already and still hold curves scaled from the old
  // tables.
  TakeActiveTables(true);
  // The same fan stays selected; showing it again hides the other graphs and refreshes the marks.
  ShowFanGraph(gCurrentGraph);
  SetFanWindowFocusMode(false);
  ShowFanOffState();
  ShowTypeSwitch();
  if (CFanCurveContainer* graph = CurrentGraph()) {
    UpdateFanOffToggle(graph->GetTable().fan_off_supported != 0, graph->GetMode());
    FocusProfileButton(graph->GetMode());
  }
  // The curves may look as before: the note tells that the fans were measured.
  SetShown(WidgetOf(kFanTunedNoteId), true);
  return EFI_SUCCESS;
}

EFI_STATUS OnFanWindowExit(ITEM_RECORD*, INTN) {
  // The values are refreshed before the earlier window is shown, so that its rows appear up to
  // date, with the focus back where it was.
  RefreshNodeValues(ReturnWindow());
  ShowNodeTree(ReturnWindow(), ReturnFocus());
  return EFI_SUCCESS;
}

EFI_STATUS OnFanCurveMoved(ITEM_RECORD*, INTN) {
  UpdateUndoApply();
  return EFI_SUCCESS;
}

namespace {

// The fan window: a fan button or a dragged curve tells its row, and Esc on the window is the
// Cancel of a dialog, which wipes what a password box held and goes back.
class CFanWindow final : public IWindow {
 public:
  void OnChoose(ITEM_RECORD& item, const ItemPayload& payload) override {
    if (item.code == kCodeFanButton) {
      // The payload number tells OnFanSelect whether the button gained the focus, lost it or was
      // activated; a payload without a number counts as activated.
      CallRowOnEvent(item, PayloadNumber(payload, kFanButtonActivated));
    } else {
      CallRowOnEvent(item, 0);
    }
  }
  bool OnEscape(ITEM_RECORD& item) override {
    // Esc is handled for the window's root row alone; for another item the method does nothing and
    // returns false.
    if (item.code != kCodeZFanRoot) return false;
    LeaveWindowOnEscape(item);
    return true;
  }
  void OnTick(ITEM_RECORD&) override {}
  // A fan button shows its fan's name; a graph has no value to show.
  void* TextOf(const ITEM_RECORD& item, uint32_t* size) const override {
    if (item.code != kCodeFanButton) return nullptr;
    const WINDOW_ITEM_DATA* data = WindowItemData(&item);
    return data != nullptr ? OwnStringText(data->token, size) : nullptr;
  }
};

CFanWindow gFanWindow;

}  // namespace

IWindow* FanWindow() { return &gFanWindow; }
