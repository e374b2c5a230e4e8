#include "frontend/progress_window.h"

#include <string>

#include "browser/engine/hii_string.h"
#include "browser/engine/string_cells.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/string_tokens.h"
#include "frontend/dialog_look.h"
#include "frontend/hii_format.h"
#include "frontend/message_box.h"
#include "frontend/node_widgets.h"
#include "frontend/string_tokens.h"
#include "frontend/window_stack.h"
#include "frontend/window_tree_reuse.h"
#include "gui/framework/application.h"
#include "gui/framework/redraw_manager.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/framework/widget.h"

namespace {

enum ProgressRow : uint32_t {
  kRootId = 69,
  kShadeId = 70,
  kBandId = 71,
  kTitleId = 72,
  kTextId = 73,
  kLineId = 74,
  kBarId = 75,
  kViewBase = 0x4600,  // view ids: kViewBase + own id
};
constexpr uint32_t View(uint32_t own_id) { return kViewBase + own_id; }

constexpr uint32_t kCodeProgressRoot = 0x10120;
constexpr int32_t kEditKindProgress = 212;
// The percentage shows its low eight bits.
constexpr UINTN kPercentMask = 0xFF;
// The bar's maximum: none given, the value is a percentage.
constexpr UINTN kBarOfAHundred = 0;

constexpr WINDOW_CONTROL_ROW kProgressRows[] = {
    {nullptr, 0, 0, kWidgetPageContainer, 0, kRootId, View(kRootId)},
    {nullptr, 0, 0, kWidgetImage, kRootId, kShadeId, View(kShadeId)},
    {nullptr, 0, 0, kWidgetImage, kRootId, kBandId, View(kBandId)},
    {nullptr, kStrProgressBoxTitle, kValueText, kWidgetLabel, kRootId, kTitleId, View(kTitleId)},
    {nullptr, kStrProgressBoxText, kValueText, kWidgetLabel, kRootId, kTextId, View(kTextId)},
    {nullptr, 0, kValueText, kWidgetLabel, kRootId, kLineId, View(kLineId)},
    {nullptr, 0, kValueSigned64, kWidgetProgressBar, kRootId, kBarId, View(kBarId)},
};

constexpr auto kProgressLayout = dialog_look::Join(
    dialog_look::Root(View(kRootId)), dialog_look::Shade(View(kShadeId)),
    dialog_look::Band(View(kBandId), 350), dialog_look::Title(View(kTitleId), 225, 254, 600),
    dialog_look::Message(View(kTextId), 225, 304, 600, 96),
    dialog_look::Prompt(View(kLineId), 300, 404, 400),
    // The bar paints its filled part orange itself; the layout gives the empty part.
    std::array<LAYOUT_ROW, 9>{
        LayoutRow(View(kBarId), kAttrX, 300), LayoutRow(View(kBarId), kAttrY, 450),
        LayoutRow(View(kBarId), kAttrWidth, 400), LayoutRow(View(kBarId), kAttrHeight, 30),
        LayoutRow(View(kBarId), kAttrBackgroundColor, theme::kBackdrop),
        LayoutRow(View(kBarId), kAttrBorderColorFirst, theme::kHairline),
        LayoutRow(View(kBarId), kAttrFillColorFirst, theme::kAccent),
        LayoutRow(View(kBarId), kAttrDrawFrame, 1), LayoutViewEnd(View(kBarId))},
    dialog_look::End());

uint32_t ProgressRowCode(const WINDOW_CONTROL_ROW& row) {
  if (row.own_id == kBarId) return kCodeSharedProgressText;
  return row.value_type == kValueText ? kCodeTokenText : 0;
}

uint32_t gPercent = 0;
// One token serves every progress line.
uint16_t gLineToken = 0;

void SetToken(int32_t own_id, uint16_t token) {
  ITEM_NODE* node = FindNodeByOwnId(gProgressTree, own_id);
  if (node == nullptr) return;
  if (WINDOW_ITEM_DATA* data = WindowItemData(node->record)) data->token = token;
  RaiseUpdateLevel(node, kUpdateValue);
}

void SetProgressTexts(uint16_t line_token) {
  SetToken(kTitleId, kStrProgressBoxTitle);
  SetToken(kTextId, kStrProgressBoxText);
  SetToken(kLineId, line_token);
}

void WriteTexts(const CHAR16* title, const CHAR16* text) {
  FormatHiiString(gEngineHiiHandle, kStrProgressBoxTitle, u"%s", title != nullptr ? title : u"");
  FormatHiiString(gEngineHiiHandle, kStrProgressBoxText, u"%s", text != nullptr ? text : u"");
}

void WriteProgressLine() {
  CHAR16 digits[kIntegerTextCapacity] = {};
  FormatUnsignedDecimal(gPercent & kPercentMask, digits);
  std::u16string line = u"Progress: ";
  if (CHAR16* prefix = GetHiiString(gEngineHiiHandle, kStrProgressLine, nullptr)) {
    line = prefix;
    FreePoolBuffer(prefix);
  }
  line += digits;
  line += u"%";
  const EFI_STRING_ID token = SetStringAllLanguages(gEngineHiiHandle, gLineToken, line.c_str());
  if (token != 0 && token != kStringWriteFailed) gLineToken = token;
  SetProgressTexts(gLineToken);
}

// The bar reads its own copy of the percentage, as wide as its value type.
void ShowBarValue() {
  ITEM_NODE* bar = FindNodeByOwnId(gProgressTree, kBarId);
  if (bar == nullptr || bar->widget == nullptr) return;
  const int64_t value = gPercent;
  bar->widget->SetValueType(kValueSigned64);
  bar->widget->SetValue(&value, kBarOfAHundred);
}

void SetCursorShown(bool shown) {
  if (CView* cursor = CRedrawManager::GetInstance()->GetCursorView()) cursor->SetVisible(shown);
  if (gPointerDevice != nullptr && gPointerDevice->set_input_mode != nullptr) {
    gPointerDevice->set_input_mode(gPointerDevice,
                                   shown ? kPointerInputModeOn : kPointerInputModeOff);
  }
}

void ShowAndPass() {
  ShowNodeTree(gProgressTree, nullptr);
  ShowBarValue();
  CApplication::GetInstance()->RunModal();
}

}  // namespace

void BuildProgressWindow() {
  DiscardWindowTree(&gProgressTree);
  const WINDOW_TABLE table = {kProgressRows, std::size(kProgressRows), kProgressLayout.data()};
  gProgressTree = BuildWindowTree(table, {kCodeProgressRoot, false, ProgressRowCode});
  if (ITEM_NODE* bar = FindNodeByOwnId(gProgressTree, kBarId)) {
    bar->control_data_kind = kEditKindProgress;
  }
}

uint32_t ProgressPercent() { return gPercent; }

EFI_STATUS ShowProgressWindow(UINTN action, const CHAR16* title, const CHAR16* text, const CHAR16*,
                              UINTN percent, void**, POST_BOX_KEY* key) {
  if (gProgressTree == nullptr) BuildProgressWindow();
  if (gProgressTree == nullptr) return EFI_OUT_OF_RESOURCES;
  ITEM_NODE* bar = FindNodeByOwnId(gProgressTree, kBarId);
  switch (action) {
    case kProgressOpen:
      RaiseUpdateLevel(bar, kUpdateLayout);
      WriteTexts(title, text);
      SetProgressTexts(0);
      gPercent = static_cast<uint32_t>(percent);
      SetCursorShown(false);
      ShowAndPass();
      return EFI_SUCCESS;
    case kProgressUpdate:
      RaiseUpdateLevel(bar, kUpdateLayout);
      WriteTexts(title, text);
      if (key == nullptr) return EFI_UNSUPPORTED;
      gPercent = static_cast<uint32_t>(percent);
      WriteProgressLine();
      ShowAndPass();
      return EFI_SUCCESS;
    case kProgressClose:
      SetCursorShown(true);
      SetModalWindowOpen(false);
      ShowReturnTree();
      return EFI_SUCCESS;
    default:
      return EFI_SUCCESS;
  }
}

EFI_STATUS EFIAPI UpdateProgress(UINTN action, const CHAR16* title, const CHAR16* text,
                                 const CHAR16* reserved, UINTN percent, void** box,
                                 POST_BOX_KEY* key) {
  if (gSystemTable == nullptr || gSystemTable->con_out == nullptr) return EFI_NOT_READY;
  // One pass of the modal loop; a caller that is itself pumping one pass keeps its request.
  const CModalPassOnce one_pass;
  return ShowProgressWindow(action, title, text, reserved, percent, box, key);
}

EFI_STATUS EFIAPI IgnoreStartPostProgressBar(UINTN, UINTN, UINTN, UINTN, UINTN) {
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI IgnoreStepPostProgressBar() { return EFI_SUCCESS; }
