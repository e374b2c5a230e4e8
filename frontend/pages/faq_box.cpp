#include "frontend/pages/faq_box.h"

#include "frontend/dialog_look.h"
#include "frontend/front_end_state.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/hover_texts.h"
#include "frontend/string_tokens.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"

ITEM_NODE* gFaqBoxTree = nullptr;
ITEM_NODE* gQxFaqBoxTree = nullptr;

namespace {

using namespace dialog_look;

constexpr int32_t kBoxX = 700;
constexpr int32_t kBoxY = 609;
constexpr int32_t kBoxWidth = 300;
constexpr int32_t kBoxHeight = 100;
constexpr int32_t kPictureInset = 10;
constexpr int32_t kPictureSize = 81;
// The help sign, drawn at its own size in the middle of the picture's square.
constexpr uint16_t kImageHelp = 6;
constexpr int32_t kHelpSize = 48;
constexpr int32_t kHelpInset = kPictureInset + (kPictureSize - kHelpSize) / 2;
constexpr int32_t kAdviceX = 101;
constexpr int32_t kAdviceWidth = 190;

// The views of one copy of the box, from its first view id on.
struct FAQ_IDS {
  uint32_t first_own;
  uint32_t first_view;
};
constexpr FAQ_IDS kAdvancedIds = {28717, 4200};
constexpr FAQ_IDS kQxIds = {45180, 4210};

constexpr std::array<WINDOW_CONTROL_ROW, 5> FaqRows(FAQ_IDS ids) {
  const uint32_t o = ids.first_own;
  const uint32_t v = ids.first_view;
  return {{{nullptr, 0, 0, kWidgetDialogContainer, 0, o, v},
           {nullptr, 0, 0, kWidgetImage, o, o + 1, v + 1},
           {nullptr, 0, 0, kWidgetPageContainer, o, o + 2, v + 2},
           {nullptr, 0, 0, kWidgetImage, o + 2, o + 3, v + 3},
           {nullptr, kStrFaqAdvice, kValueText, kWidgetLabel, o + 2, o + 4, v + 4}}};
}
constexpr auto kAdvancedRows = FaqRows(kAdvancedIds);
constexpr auto kQxRows = FaqRows(kQxIds);

// The card: a raised panel with a hairline edge, the help sign and the advice beside it.
constexpr std::array<LAYOUT_ROW, 10> Card(uint32_t view) {
  return {LayoutRow(view, kAttrX, 0),
          LayoutRow(view, kAttrY, 0),
          LayoutRow(view, kAttrWidth, kBoxWidth),
          LayoutRow(view, kAttrHeight, kBoxHeight),
          LayoutRow(view, kAttrBackgroundColor, theme::kPanelRaised),
          LayoutRow(view, kAttrBorderColorFirst, theme::kAccentDim),
          LayoutRow(view, kAttrFillColorFirst, theme::kPanelRaised),
          LayoutRow(view, kAttrDrawFrame, 1),
          LayoutRow(view, kAttrDrawFill, 1),
          LayoutViewEnd(view)};
}

constexpr std::array<LAYOUT_ROW, 6> HelpSign(uint32_t view) {
  return {LayoutRow(view, kAttrX, kHelpInset),
          LayoutRow(view, kAttrY, kHelpInset),
          LayoutRow(view, kAttrWidth, kHelpSize),
          LayoutRow(view, kAttrHeight, kHelpSize),
          LayoutRow(view, kAttrImageIdNormal, kImageHelp),
          LayoutViewEnd(view)};
}

constexpr auto FaqLayout(FAQ_IDS ids) {
  const uint32_t v = ids.first_view;
  return Join(Frame(v, kBoxX, kBoxY, kBoxWidth, kBoxHeight), Card(v + 1),
              Frame(v + 2, 0, 0, kBoxWidth, kBoxHeight), HelpSign(v + 3),
              Text(v + 4, kAdviceX, kPictureInset, kAdviceWidth, kPictureSize, theme::kValue,
                   theme::kTextBody),
              End());
}
constexpr auto kAdvancedLayout = FaqLayout(kAdvancedIds);
constexpr auto kQxLayout = FaqLayout(kQxIds);

uint32_t FaqRowCode(const WINDOW_CONTROL_ROW& row) {
  const uint32_t place =
      (row.own_id - (row.own_id >= kQxIds.first_own ? kQxIds.first_own : kAdvancedIds.first_own));
  if (place == 3) return kCodeTokenButton;
  if (place == 4) return kCodeTokenLabel;
  return 0;
}

ITEM_NODE* BuildBox(const WINDOW_CONTROL_ROW* rows, const LAYOUT_ROW* layout) {
  const WINDOW_TABLE table = {rows, 5, layout};
  return BuildWindowTree(table, {kCodeWindowRoot, false, FaqRowCode});
}

}  // namespace

EFI_STATUS BuildFaqBox() {
  if (gFaqBoxTree == nullptr) gFaqBoxTree = BuildBox(kAdvancedRows.data(), kAdvancedLayout.data());
  return gFaqBoxTree != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS BuildQxFaqBox() {
  if (gQxFaqBoxTree == nullptr) gQxFaqBoxTree = BuildBox(kQxRows.data(), kQxLayout.data());
  return gQxFaqBoxTree != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS ShowFaqBox(ITEM_NODE* box, INTN call, ITEM_NODE* back, ITEM_RECORD* focus) {
  if (box == nullptr) return EFI_NOT_READY;
  CreateNodeWidgets(box);
  BindOrRefreshNodeTree(box, kBind);
  RefreshNodeValues(box);
  ApplyNodeUpdates(box);
  CView* view = NodeView(box);
  if (view == nullptr) return EFI_NOT_READY;
  if (call == kPointerEntered) {
    view->BringToFront();
  } else if (call == kPointerLeft) {
    view->SendToBack();
  } else {
    // A press shows the box once, then the page again with the box left standing above it.
    ShowNodeTree(box, nullptr);
    ShowNodeTree(back, focus);
    view->BringToFront();
  }
  return EFI_SUCCESS;
}

EFI_STATUS OnFaqButton(ITEM_RECORD* record, INTN call) {
  return ShowFaqBox(gFaqBoxTree, call, gMainPagesRoot, record);
}
