/*
 * Takes a screenshot in two stages. CaptureScreen notes the window to return to, lists the USB
 * volumes, copies the back buffer and only then builds and shows the popup. A choice in its list
 * reaches SaveScreenshot, which writes the waiting copy through WriteCapture; Cancel and Esc reach
 * CloseVolumePopup, which writes nothing. Both ways hide the popup, free the volume list and show
 * the earlier window again. The copy, its dimensions and the return window are kept in globals,
 * because the choice arrives in a later callback.
 */
#include "frontend/tools/screenshot_popup.h"

#include <cstring>
#include <string>
#include <vector>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/string_tokens.h"
#include "frontend/dialog_look.h"
#include "frontend/front_end_state.h"
#include "frontend/message_box.h"
#include "frontend/node_widgets.h"
#include "frontend/string_tokens.h"
#include "frontend/tools/hot_key_tools.h"
#include "frontend/tools/screenshot_file.h"
#include "frontend/tools/token_texts.h"
#include "frontend/tools/volume_list.h"
#include "frontend/window_list.h"
#include "frontend/window_stack.h"
#include "frontend/window_tree_reuse.h"
#include "gui/framework/application.h"
#include "gui/framework/redraw_manager.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/widgets/option_list.h"
#include "uefi/simple_text.h"

// Pool memory owned here: CopyScreen allocates it and FreeCapture releases it at the next capture,
// so the last copy stays allocated after the popup closes.
uint8_t* gCaptureBuffer = nullptr;
UINTN gCaptureSize = 0;
ITEM_NODE* gCaptureReturnTree = nullptr;
ITEM_RECORD* gCaptureReturnFocus = nullptr;
// Nonzero only while the message about missing drives is being shown; a CaptureScreen call made in
// that time returns at once.
uint8_t gCaptureBusy = 0;
ITEM_NODE* gVolumePopupRoot = nullptr;

namespace {

constexpr uint32_t kViewOffset = 10;
// The two image rows share own id 40961, so View() would give both 40971. The band therefore has a
// view id of its own, 40972, which no other row's own id plus 10 yields.
constexpr uint32_t kBackdropView = 40971;
constexpr uint32_t kBandView = 40972;
constexpr uint32_t View(uint32_t own_id) { return own_id + kViewOffset; }
constexpr uint32_t kBytesPerPixel = 4;
constexpr uint64_t kCreateMode = EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;

constexpr int32_t kBandHeight = 37 * theme::kRhythm;
constexpr int32_t kBodyX = 32 * theme::kRhythm;
constexpr int32_t kBodyY = dialog_look::kBandY + 2 * theme::kRhythm;
constexpr int32_t kBodyWidth = 64 * theme::kRhythm;
constexpr int32_t kListHeight = 20 * theme::kRhythm;
// The button's right edge lines up with the body's, and its lower edge stays two rhythm units
// above the end of the band.
constexpr int32_t kCancelX = kBodyX + kBodyWidth - dialog_look::kButtonWidth;
constexpr int32_t kCancelY =
    dialog_look::kBandY + kBandHeight - 2 * theme::kRhythm - dialog_look::kButtonHeight;

constexpr WINDOW_CONTROL_ROW kPopupRows[] = {
    {nullptr, 0, 0, kWidgetDialogContainer, 0, kVolumePopupRootId, View(kVolumePopupRootId)},
    {nullptr, 0, 0, kWidgetImage, kVolumePopupRootId, kVolumePopupImageId, kBackdropView},
    {nullptr, 0, 0, kWidgetImage, kVolumePopupRootId, kVolumePopupImageId, kBandView},
    {nullptr, 0, 0, kWidgetFlow, kVolumePopupRootId, kVolumePopupFlowId, View(kVolumePopupFlowId)},
    {nullptr, kStrCaptureChooseDrive, kValueText, kWidgetLabel, kVolumePopupFlowId,
     kVolumePopupTitleId, View(kVolumePopupTitleId)},
    {nullptr, 0, 0, kWidgetSeparatorLine, kVolumePopupFlowId, kVolumePopupRuleId,
     View(kVolumePopupRuleId)},
    {SaveScreenshot, 0, kValueOption, kWidgetListBox, kVolumePopupFlowId, kVolumePopupListId,
     View(kVolumePopupListId)},
    {CloseVolumePopup, kStrButtonCancel, kValueText, kWidgetButton, kVolumePopupRootId,
     kVolumePopupCancelId, View(kVolumePopupCancelId)},
};

constexpr auto kPopupLayout = dialog_look::Join(
    dialog_look::Root(View(kVolumePopupRootId)), dialog_look::Shade(kBackdropView),
    dialog_look::Band(kBandView, kBandHeight),
    dialog_look::Frame(View(kVolumePopupFlowId), kBodyX, kBodyY, kBodyWidth,
                       kBandHeight - 8 * theme::kRhythm),
    dialog_look::Title(View(kVolumePopupTitleId), 0, 0, kBodyWidth),
    dialog_look::Rule(View(kVolumePopupRuleId), kBodyWidth, 2 * theme::kRhythm),
    dialog_look::List(View(kVolumePopupListId), 0, 0, kBodyWidth, kListHeight),
    dialog_look::Button(View(kVolumePopupCancelId), kCancelX, kCancelY), dialog_look::End());

// The list and the button have codes of their own; of the other rows only the title has a token
// and becomes a label, the rest get 0.
uint32_t PopupRowCode(const WINDOW_CONTROL_ROW& row) {
  switch (row.own_id) {
    case kVolumePopupListId:
      return kCodeDriveList;
    case kVolumePopupCancelId:
      return kCodeTokenButton;
    default:
      return row.token != 0 ? kCodeTokenLabel : 0;
  }
}

// The size of the copy, kept beside it: the screen may change mode before the drive is chosen.
uint32_t gCaptureWidth = 0;
uint32_t gCaptureHeight = 0;

void FreeCapture() {
  FreePoolBuffer(gCaptureBuffer);
  gCaptureBuffer = nullptr;
  gCaptureSize = 0;
}

// The composed screen, packed row after row, top row first.
bool CopyScreen() {
  const SkBitmap& screen = CRedrawManager::GetInstance()->GetBackBuffer();
  // The copy and the BMP both count four bytes a pixel, so a bitmap of another depth is refused.
  if (screen.drawsNothing() || screen.bytesPerPixel() != static_cast<int>(kBytesPerPixel)) {
    return false;
  }
  const auto width = static_cast<uint32_t>(screen.width());
  const auto height = static_cast<uint32_t>(screen.height());
  const size_t row_bytes = size_t{width} * kBytesPerPixel;
  const size_t size = row_bytes * height;
  auto* copy = static_cast<uint8_t*>(AllocatePoolBuffer(size));
  if (copy == nullptr) return false;
  // Copied row by row, since the bitmap's rows may lie further apart than their pixels need while
  // WriteBmpFile expects them without gaps.
  for (uint32_t row = 0; row < height; ++row) {
    std::memcpy(copy + row * row_bytes, screen.getAddr(0, static_cast<int>(row)), row_bytes);
  }
  gCaptureBuffer = copy;
  gCaptureSize = size;
  gCaptureWidth = width;
  gCaptureHeight = height;
  return true;
}

// A picture taken of a question: the dialog may have been built anew by the capture's own
// messages, and the question is shown again in it.
bool gCaptureOverQuestion = false;

// For a question the dialog is looked up in gConfirmDialog at the time of return, as a pointer
// kept from before the capture could be out of date.
void ShowCaptureReturn() {
  if (gCaptureOverQuestion) {
    ShowNodeTree(gConfirmDialog, nullptr);
    return;
  }
  ShowNodeTree(gCaptureReturnTree, gCaptureReturnFocus);
}

void CaptureMessage(uint16_t text_token) {
  ShowMessageTokens(kStrCaptureFailed, text_token, kMessageBoxOk, nullptr);
}

// Writes the copy on USB volume `index` and says how it went.
void WriteCapture(UINTN index) {
  EFI_TIME now = {};
  gRuntimeServices->get_time(&now, nullptr);
  CHAR16 name[kScreenshotNameCharacters];
  ScreenshotFileName(name, std::size(name), gVolumeList.usb_names[index], now);
  EFI_FILE_PROTOCOL* file = OpenVolumeFile(&gVolumeList, name, kCreateMode);
  // This return leaves the popup up, with the message shown over it; SaveScreenshot then hides it
  // and goes back to the earlier window.
  if (file == nullptr) {
    CaptureMessage(kStrCaptureNtfs);
    return;
  }
  const EFI_STATUS status = WriteBmpFile(file, gCaptureBuffer, gCaptureSize / kBytesPerPixel,
                                         gCaptureWidth, gCaptureHeight);
  CloseVolumeFile(file);
  // The outcome is told over the window the picture was taken of.
  HideVolumePopup();
  ShowCaptureReturn();
  if (EFI_ERROR(status)) {
    CaptureMessage(kStrCaptureNoSpace);
    return;
  }
  const std::u16string text = OwnText(kStrCaptureSavedIn) + u" " + name;
  ShowMessageText(kStrCaptureSaved, text.c_str(), kMessageBoxOk, nullptr);
}

}  // namespace

void CaptureScreen() {
  // A capture started from the popup itself would put the popup in the picture and record it as
  // the window to return to.
  if (gCaptureBusy != 0 || (gVolumePopupRoot != nullptr && ShownWindow() == gVolumePopupRoot)) {
    return;
  }
  // Noted before any message or popup is shown, because those change what ShownWindow() gives.
  gCaptureOverQuestion = gConfirmDialog != nullptr && ShownWindow() == gConfirmDialog;
  gCaptureReturnTree = gCaptureOverQuestion ? nullptr : ShownWindow();
  gCaptureReturnFocus = gCaptureOverQuestion ? nullptr : ReturnFocus();
  // The volume list is freed on the failing paths here. Once the popup is up it has to stay, since
  // the rows and the file name are read from it until SaveScreenshot or CloseVolumePopup frees it.
  if (EFI_ERROR(BuildVolumeList()) || gVolumeList.usb_count == 0) {
    FreeVolumeList();
    gCaptureBusy = 1;
    CaptureMessage(kStrCaptureNoDrive);
    gCaptureBusy = 0;
    ShowCaptureReturn();
    return;
  }
  // Releasing the previous copy first makes its memory available for the new one, and leaves the
  // buffer null and the size 0 if copying fails.
  FreeCapture();
  if (!CopyScreen()) {
    FreeVolumeList();
    CaptureMessage(kStrCaptureNoSpace);
    ShowCaptureReturn();
    return;
  }
  // The popup of the previous capture was only hidden, so its lists and nodes are discarded here
  // before the pointer is overwritten.
  if (gVolumePopupRoot != nullptr) {
    FreeWindowLists(gVolumePopupRoot);
    DiscardWindowTree(&gVolumePopupRoot);
  }
  BuildVolumeSelectPopup();
  if (gVolumePopupRoot != nullptr) ShowNodeTree(gVolumePopupRoot, nullptr);
}

void BuildVolumeSelectPopup() {
  const WINDOW_TABLE table = {kPopupRows, std::size(kPopupRows), kPopupLayout.data()};
  gVolumePopupRoot = BuildWindowTree(table, {kCodeUsbVolumeRoot, true, PopupRowCode});
  if (gVolumePopupRoot == nullptr) return;
  if (WINDOW_ITEM_DATA* data = WindowItemData(gVolumePopupRoot->record)) {
    data->on_event = OnVolumePopupKey;
    gVolumePopupRoot->callback_flag = 1;
  }
  ITEM_NODE* list = FindNodeByOwnId(gVolumePopupRoot, kVolumePopupListId);
  if (list == nullptr) return;
  if (WINDOW_ITEM_DATA* data = WindowItemData(list->record)) {
    // The list's callback moves from on_event to on_line before the list is made, so
    // SaveScreenshot is called with list values and row numbers and not as a plain event handler.
    data->on_line = data->on_event;
    data->on_event = nullptr;
  }
  list->control_data_kind = kControlDataOptionList;
  MakeWindowList(list);
}

// Rows are filled in volume order, so a chosen row's number is also the index into usb_names: row
// 0 saves on the first USB volume. The two special values are handled before the range check,
// which ignores whatever names no volume.
EFI_STATUS SaveScreenshot(ITEM_RECORD* record, INTN value) {
  if (value == kFillListRows) {
    std::vector<std::u16string> rows;
    for (UINTN i = 0; i < gVolumeList.usb_count; ++i) rows.emplace_back(gVolumeList.usb_labels[i]);
    SetWindowListRows(record, std::move(rows));
    return EFI_SUCCESS;
  }
  if (value == kListLeft) {
    // Leaving the list cancels only when Esc was the last key; otherwise the popup stays open, for
    // instance while the focus goes to Cancel.
    if (CApplication::GetInstance()->GetLastKey().scan_code == SCAN_ESC) {
      CloseVolumePopup(record, 0);
    }
    return EFI_SUCCESS;
  }
  if (value < 0 || static_cast<UINTN>(value) >= gVolumeList.usb_count) return EFI_SUCCESS;
  WriteCapture(static_cast<UINTN>(value));
  // Freed only after WriteCapture, which takes the volume's name from the list. Hiding and
  // returning again covers the case where the file could not be opened.
  FreeVolumeList();
  HideVolumePopup();
  ShowCaptureReturn();
  return EFI_SUCCESS;
}

EFI_STATUS OnVolumePopupKey(ITEM_RECORD* record, INTN) {
  if (CApplication::GetInstance()->GetLastKey().scan_code == SCAN_ESC) {
    CloseVolumePopup(record, 0);
  }
  return EFI_SUCCESS;
}

EFI_STATUS CloseVolumePopup(ITEM_RECORD*, INTN) {
  HideVolumePopup();
  FreeVolumeList();
  ShowCaptureReturn();
  return EFI_SUCCESS;
}

void HideVolumePopup() {
  // The popup's widgets may be running the event that hides it; they go when the next capture
  // builds the popup anew.
  if (CView* view = NodeView(gVolumePopupRoot)) {
    view->SetVisible(false);
    view->Invalidate();
  }
  // Cleared only if the popup is still the shown window, so a second call after the return doesn't
  // make the stack forget the window shown since.
  if (ShownWindow() == gVolumePopupRoot) NoteShownWindow(nullptr);
}
