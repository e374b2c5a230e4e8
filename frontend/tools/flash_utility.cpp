#include "frontend/tools/flash_utility.h"

#include <string>
#include <string_view>
#include <vector>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "browser/lib/wide_print.h"
#include "browser/lib/wide_string.h"
#include "frontend/dialog_look.h"
#include "frontend/front_end_start.h"
#include "frontend/front_end_state.h"
#include "frontend/message_box.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/service/setup_service.h"
#include "frontend/string_tokens.h"
#include "frontend/tools/flash_capsule.h"
#include "frontend/tools/flash_settings.h"
#include "frontend/tools/folder_browser.h"
#include "frontend/tools/internet_update.h"
#include "frontend/tools/screen_redraw.h"
#include "frontend/tools/token_texts.h"
#include "frontend/tools/volume_list.h"
#include "frontend/window_list.h"
#include "frontend/window_rows.h"
#include "frontend/window_stack.h"
#include "frontend/window_tree_reuse.h"
#include "gui/framework/application.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/framework/widget.h"
#include "gui/widgets/option_list.h"
#include "post/flow/post_flow.h"
#include "uefi/simple_text.h"

ITEM_NODE* gFlashRoot = nullptr;
ITEM_NODE* gUpdateMethodRoot = nullptr;
CHAR16* gFlashPath = nullptr;
uint8_t gFlashVolumesPresent = 0;
uint8_t gUpdateMethodChoice = kMethodNone;

namespace {

constexpr uint32_t View(uint32_t own_id) { return own_id + kFlashViewOffset; }

constexpr int32_t kEditKindProgress = 212;
// The firmware image the flash service reads, and the texts a failure leaves, in characters.
constexpr size_t kFlashErrorTextCharacters = 512;
constexpr size_t kQuestionCharacters = 100;
constexpr size_t kDriveNameCharacters = 100;
constexpr const CHAR16* kFirstVolume = u"fs0:\\";
// "Setup": the stored byte that says the disks are encrypted, and the cached byte that says the
// user has been told already.
constexpr UINTN kSetupBitlockerByte = 13;
constexpr UINTN kSetupBitlockerToldByte = 18;

// The layout, on the 1024 x 768 design screen.
constexpr int32_t kMargin = 3 * theme::kRhythm;
constexpr int32_t kContentWidth = dialog_look::kScreenWidth - 2 * kMargin;
constexpr int32_t kBrandHeight = 7 * theme::kRhythm;
constexpr int32_t kInfoY = 13 * theme::kRhythm;
constexpr int32_t kInfoColumn = 42 * theme::kRhythm;
constexpr int32_t kStorageY = 19 * theme::kRhythm;
constexpr int32_t kPathY = 24 * theme::kRhythm;
constexpr int32_t kListPanelY = 27 * theme::kRhythm;
constexpr int32_t kListHeadingY = 28 * theme::kRhythm;
constexpr int32_t kListY = 32 * theme::kRhythm;
constexpr int32_t kListHeight = 32 * theme::kRhythm;
constexpr int32_t kDriveListWidth = 30 * theme::kRhythm;
constexpr int32_t kFolderListX = kMargin + kDriveListWidth + 2 * theme::kRhythm;
constexpr int32_t kFolderListWidth = kContentWidth - kDriveListWidth - 2 * theme::kRhythm;
constexpr int32_t kFileY = 66 * theme::kRhythm;
constexpr int32_t kBoxHeight = 8 * theme::kRhythm;
constexpr int32_t kHelpY = 75 * theme::kRhythm;
constexpr int32_t kExitX = dialog_look::kScreenWidth - kMargin - dialog_look::kButtonWidth;
constexpr int32_t kExitY = 86 * theme::kRhythm + 4;
constexpr int32_t kInternetY = theme::kRhythm + 2;
constexpr int32_t kLineHeight = dialog_look::kLineHeight;
constexpr int32_t kProgressWidth = 100 * theme::kRhythm;
constexpr int32_t kProgressHeight = 3 * theme::kRhythm;

using Rows = WindowRows<kFlashViewOffset>;

// The Internet button lights up under the pointer; only its activation starts the update.
constexpr INTN kHoverActivated = 2;
EFI_STATUS OnInternetButton(ITEM_RECORD* record, INTN argument) {
  if (argument != kHoverActivated) return EFI_SUCCESS;
  return StartInternetUpdate(record, argument);
}

constexpr uint32_t kFlashRowCount = 37;
// The table is a copy per build, since the brand row can be taken out of it.
constexpr WINDOW_CONTROL_ROW kFlashRows[kFlashRowCount] = {
    Rows::Box(0, kFlashRootId),
    Rows::Image(kFlashRootId, kFlashBackgroundId),
    Rows::Image(kFlashRootId, kFlashBrandId),
    Rows::Image(kFlashRootId, kFlashListPanelId),
    Rows::Label(kFlashRootId, kFlashTitleId, kStrFlashUtilityTitle),
    Rows::Image(kFlashRootId, kFlashRuleId),
    Rows::Label(kFlashRootId, kFlashHeadingId, kStrFlashCurrentHeading),
    Rows::Label(kFlashRootId, kFlashModelId, kStrFlashModelLine),
    Rows::Label(kFlashRootId, kFlashVersionId, kStrFlashVersionLine),
    Rows::Label(kFlashRootId, kFlashDateId, kStrFlashDateLine),
    Rows::Label(kFlashRootId, kFlashPathId, kStrFlashPathLine),
    Rows::Label(kFlashRootId, kFlashDriveHeadingId, kStrFlashDriveHeading),
    Rows::Label(kFlashRootId, kFlashFolderHeadingId, kStrFlashFolderHeading),
    Rows::Box(kFlashRootId, kFlashInternetBoxId),
    Rows::Row(OnInternetButton, kStrFlashInternetButton, kValueText, kWidgetButton,
              kFlashInternetBoxId, kFlashInternetId),
    Rows::Row(nullptr, 0, 0, kWidgetSeparatorLine, kFlashRootId, kFlashSeparatorId),
    Rows::Box(kFlashRootId, kFlashStorageBoxId),
    Rows::Image(kFlashStorageBoxId, kFlashStorageIconId),
    Rows::Label(kFlashStorageBoxId, kFlashStorageLabelId, kStrStorageDevices),
    Rows::Box(kFlashRootId, kFlashDriveBoxId),
    Rows::Box(kFlashRootId, kFlashFolderBoxId),
    Rows::Row(OnFlashDriveChosen, 0, kValueOption, kWidgetListBox, kFlashDriveBoxId,
              kFlashDriveListId),
    Rows::Row(OnFlashFileChosen, 0, kValueOption, kWidgetListBox, kFlashFolderBoxId,
              kFlashFolderListId),
    Rows::Box(kFlashRootId, kFlashFileBoxId),
    Rows::Image(kFlashFileBoxId, kFlashFilePanelId),
    Rows::Label(kFlashFileBoxId, kFlashFileHeadingId, kStrFlashFileHeading),
    Rows::Label(kFlashFileBoxId, kFlashFileModelId, kStrFlashFileModelLine),
    Rows::Label(kFlashFileBoxId, kFlashFileVersionId, kStrFlashFileVersionLine),
    Rows::Label(kFlashFileBoxId, kFlashFileDateId, kStrFlashFileDateLine),
    Rows::Box(kFlashRootId, kFlashHelpBoxId),
    Rows::Image(kFlashHelpBoxId, kFlashHelpPanelId),
    Rows::Label(kFlashHelpBoxId, kFlashHelpHeadingId, kStrFlashHelpHeading),
    Rows::Label(kFlashHelpBoxId, kFlashHelpTextId, kStrFlashKeyHelp),
    Rows::Label(kFlashRootId, kFlashProcessingId, kStrFlashProcessingLine),
    Rows::Row(nullptr, 0, kValueSigned64, kWidgetProgressBar, kFlashRootId, kFlashProgressId),
    Rows::Box(kFlashRootId, kFlashExitBoxId),
    Rows::Row(CloseFlashUtility, kStrFlashExit, kValueText, kWidgetButton, kFlashExitBoxId,
              kFlashExitId),
};

constexpr std::array<LAYOUT_ROW, 7> Fill(uint32_t view, int32_t x, int32_t y, int32_t width,
                                         int32_t height, uint32_t colour, bool framed) {
  return {LayoutRow(view, kAttrX, static_cast<uint32_t>(x)),
          LayoutRow(view, kAttrY, static_cast<uint32_t>(y)),
          LayoutRow(view, kAttrWidth, static_cast<uint32_t>(width)),
          LayoutRow(view, kAttrHeight, static_cast<uint32_t>(height)),
          LayoutRow(view, kAttrBackgroundColor, colour),
          LayoutRow(view, kAttrBorderColorFirst, framed ? theme::kHairline : colour),
          LayoutViewEnd(view)};
}

constexpr auto kFlashLayout = dialog_look::Join(
    dialog_look::Frame(View(kFlashRootId), 0, 0, dialog_look::kScreenWidth, 768),
    Fill(View(kFlashBackgroundId), 0, 0, dialog_look::kScreenWidth, 768, theme::kBackdrop, false),
    Fill(View(kFlashBrandId), 0, 0, dialog_look::kScreenWidth, kBrandHeight, theme::kPanel, false),
    Fill(View(kFlashRuleId), 0, kBrandHeight, dialog_look::kScreenWidth, 2, theme::kAccentDim,
         false),
    dialog_look::Title(View(kFlashTitleId), kMargin, 2 * theme::kRhythm, 90 * theme::kRhythm),
    dialog_look::Frame(View(kFlashInternetBoxId), kExitX - 4 * theme::kRhythm, kInternetY,
                       dialog_look::kButtonWidth + 4 * theme::kRhythm, dialog_look::kButtonHeight),
    dialog_look::Button(View(kFlashInternetId), 0, 0,
                        dialog_look::kButtonWidth + 4 * theme::kRhythm),
    dialog_look::Text(View(kFlashHeadingId), kMargin, 9 * theme::kRhythm, kContentWidth,
                      kLineHeight, theme::kAccent, theme::kTextTitle),
    dialog_look::Text(View(kFlashModelId), kMargin + 2 * theme::kRhythm, kInfoY, kInfoColumn,
                      kLineHeight, theme::kValue, theme::kTextBody),
    dialog_look::Text(View(kFlashVersionId), kMargin + 2 * theme::kRhythm + kInfoColumn, kInfoY,
                      kInfoColumn / 2, kLineHeight, theme::kValue, theme::kTextBody),
    dialog_look::Text(View(kFlashDateId), kMargin + 2 * theme::kRhythm + 3 * kInfoColumn / 2,
                      kInfoY, kInfoColumn, kLineHeight, theme::kValue, theme::kTextBody),
    dialog_look::Rule(View(kFlashSeparatorId), kContentWidth, 2),
    dialog_look::Frame(View(kFlashSeparatorId), kMargin, 17 * theme::kRhythm, kContentWidth, 2),
    dialog_look::Frame(View(kFlashStorageBoxId), kMargin, kStorageY, kContentWidth, kLineHeight),
    Fill(View(kFlashStorageIconId), 0, 12, theme::kRhythm, theme::kRhythm, theme::kAccent, false),
    dialog_look::Text(View(kFlashStorageLabelId), 2 * theme::kRhythm, 0, kContentWidth / 2,
                      kLineHeight, theme::kAccent, theme::kTextTitle),
    dialog_look::Text(View(kFlashPathId), kMargin, kPathY, kContentWidth, kLineHeight,
                      theme::kLabel, theme::kTextBody),
    Fill(View(kFlashListPanelId), kMargin, kListPanelY, kContentWidth,
         kListY + kListHeight + theme::kRhythm - kListPanelY, theme::kPanel, true),
    dialog_look::Text(View(kFlashDriveHeadingId), kMargin + theme::kRhythm, kListHeadingY,
                      kDriveListWidth, kLineHeight, theme::kHint, theme::kTextBody),
    dialog_look::Text(View(kFlashFolderHeadingId), kFolderListX, kListHeadingY, kFolderListWidth,
                      kLineHeight, theme::kHint, theme::kTextBody),
    dialog_look::Frame(View(kFlashDriveBoxId), kMargin + theme::kRhythm, kListY,
                       kDriveListWidth - theme::kRhythm, kListHeight),
    dialog_look::BrowserList(View(kFlashDriveListId), 0, 0, kDriveListWidth - theme::kRhythm,
                             kListHeight),
    dialog_look::Frame(View(kFlashFolderBoxId), kFolderListX, kListY,
                       kFolderListWidth - theme::kRhythm, kListHeight),
    dialog_look::BrowserList(View(kFlashFolderListId), 0, 0, kFolderListWidth - theme::kRhythm,
                             kListHeight),
    dialog_look::Frame(View(kFlashFileBoxId), kMargin, kFileY, kContentWidth, kBoxHeight),
    Fill(View(kFlashFilePanelId), 0, 0, kContentWidth, kBoxHeight, theme::kPanel, true),
    dialog_look::Text(View(kFlashFileHeadingId), 2 * theme::kRhythm, theme::kRhythm / 2,
                      kContentWidth / 2, kLineHeight, theme::kAccent, theme::kTextBody),
    dialog_look::Text(View(kFlashFileModelId), 2 * theme::kRhythm, 4 * theme::kRhythm, kInfoColumn,
                      kLineHeight - theme::kRhythm, theme::kValue, theme::kTextBody),
    dialog_look::Text(View(kFlashFileVersionId), 2 * theme::kRhythm + kInfoColumn,
                      4 * theme::kRhythm, kInfoColumn / 2, kLineHeight - theme::kRhythm,
                      theme::kValue, theme::kTextBody),
    dialog_look::Text(View(kFlashFileDateId), 2 * theme::kRhythm + 3 * kInfoColumn / 2,
                      4 * theme::kRhythm, kInfoColumn, kLineHeight - theme::kRhythm, theme::kValue,
                      theme::kTextBody),
    dialog_look::Frame(View(kFlashHelpBoxId), kMargin, kHelpY, kContentWidth, 10 * theme::kRhythm),
    Fill(View(kFlashHelpPanelId), 0, 0, kContentWidth, 10 * theme::kRhythm, theme::kPanel, true),
    dialog_look::Text(View(kFlashHelpHeadingId), 2 * theme::kRhythm, theme::kRhythm / 2,
                      kContentWidth / 2, kLineHeight, theme::kAccent, theme::kTextBody),
    dialog_look::Text(View(kFlashHelpTextId), 2 * theme::kRhythm, 4 * theme::kRhythm,
                      kContentWidth - 4 * theme::kRhythm, 5 * theme::kRhythm, theme::kHint,
                      theme::kTextSmall),
    dialog_look::Text(View(kFlashProcessingId), kMargin + 2 * theme::kRhythm,
                      kHelpY + theme::kRhythm, kProgressWidth, kLineHeight, theme::kValue,
                      theme::kTextTitle),
    // The bar paints its filled part orange itself; the layout gives the empty part.
    std::array<LAYOUT_ROW, 9>{
        LayoutRow(View(kFlashProgressId), kAttrX, kMargin + 2 * theme::kRhythm),
        LayoutRow(View(kFlashProgressId), kAttrY, kHelpY + 6 * theme::kRhythm),
        LayoutRow(View(kFlashProgressId), kAttrWidth, kProgressWidth),
        LayoutRow(View(kFlashProgressId), kAttrHeight, kProgressHeight),
        LayoutRow(View(kFlashProgressId), kAttrBackgroundColor, theme::kBackdrop),
        LayoutRow(View(kFlashProgressId), kAttrBorderColorFirst, theme::kHairline),
        LayoutRow(View(kFlashProgressId), kAttrFillColorFirst, theme::kAccent),
        LayoutRow(View(kFlashProgressId), kAttrDrawFrame, 1),
        LayoutViewEnd(View(kFlashProgressId))},
    dialog_look::Frame(View(kFlashExitBoxId), kExitX, kExitY, dialog_look::kButtonWidth,
                       dialog_look::kButtonHeight),
    dialog_look::Button(View(kFlashExitId), 0, 0), dialog_look::End());

// The chooser.
constexpr int32_t kMethodBandHeight = 33 * theme::kRhythm;
constexpr int32_t kMethodBodyX = 32 * theme::kRhythm;
constexpr int32_t kMethodBodyY = dialog_look::kBandY + 2 * theme::kRhythm;
constexpr int32_t kMethodBodyWidth = 64 * theme::kRhythm;
constexpr int32_t kMethodButtonWidth = 30 * theme::kRhythm;
constexpr int32_t kMethodButtonHeight = 5 * theme::kRhythm;

constexpr WINDOW_CONTROL_ROW kMethodRows[] = {
    Rows::Row(nullptr, 0, 0, kWidgetDialogContainer, 0, kMethodRootId),
    Rows::Image(kMethodRootId, kMethodPanelId),
    Rows::Box(kMethodRootId, kMethodBodyId),
    Rows::Label(kMethodBodyId, kMethodTitleId, kStrMethodTitle),
    Rows::Label(kMethodBodyId, kMethodPromptId, kStrMethodPrompt),
    Rows::Row(nullptr, 0, 0, kWidgetSeparatorLine, kMethodBodyId, kMethodRuleId),
    Rows::Box(kMethodBodyId, kMethodButtonsId),
    Rows::Row(UpdateFromStorage, kStrMethodStorage, kValueText, kWidgetButton, kMethodButtonsId,
              kMethodStorageId),
    Rows::Image(kMethodButtonsId, kMethodDividerId),
    Rows::Row(UpdateFromInternet, kStrMethodInternet, kValueText, kWidgetButton, kMethodButtonsId,
              kMethodInternetId),
    Rows::Row(OnUpdateMethodNext, kStrWizardNext, kValueText, kWidgetButton, kMethodBodyId,
              kMethodNextId),
};

constexpr auto kMethodLayout = dialog_look::Join(
    dialog_look::Root(View(kMethodRootId)),
    dialog_look::Band(View(kMethodPanelId), kMethodBandHeight),
    dialog_look::Frame(View(kMethodBodyId), kMethodBodyX, kMethodBodyY, kMethodBodyWidth,
                       kMethodBandHeight - 3 * theme::kRhythm),
    dialog_look::Title(View(kMethodTitleId), 0, 0, kMethodBodyWidth),
    dialog_look::Prompt(View(kMethodPromptId), 0, 5 * theme::kRhythm, kMethodBodyWidth),
    dialog_look::Rule(View(kMethodRuleId), kMethodBodyWidth, 2),
    dialog_look::Frame(View(kMethodRuleId), 0, 10 * theme::kRhythm, kMethodBodyWidth, 2),
    dialog_look::Frame(View(kMethodButtonsId), 0, 13 * theme::kRhythm, kMethodBodyWidth,
                       kMethodButtonHeight),
    dialog_look::Button(View(kMethodStorageId), 0, 0, kMethodButtonWidth, kMethodButtonHeight),
    Fill(View(kMethodDividerId), kMethodBodyWidth / 2 - 1, 0, 2, kMethodButtonHeight,
         theme::kHairline, false),
    dialog_look::Button(View(kMethodInternetId), kMethodBodyWidth - kMethodButtonWidth, 0,
                        kMethodButtonWidth, kMethodButtonHeight),
    dialog_look::Button(
        View(kMethodNextId), kMethodBodyWidth - dialog_look::kButtonWidth,
        kMethodBandHeight - 3 * theme::kRhythm - dialog_look::kButtonHeight - theme::kRhythm),
    dialog_look::End());

uint32_t FlashRowCode(const WINDOW_CONTROL_ROW& row) {
  switch (row.own_id) {
    case kFlashInternetId:
      return kCodeHoverButton;
    case kFlashDriveListId:
    case kFlashFolderListId:
      return kCodeDriveList;
    case kFlashProgressId:
      return kCodeSharedProgressText;
    case kFlashExitId:
      return kCodeTokenButton;
    default:
      return row.token != 0 && row.callback == nullptr ? kCodeTokenLabel : 0;
  }
}

uint32_t MethodRowCode(const WINDOW_CONTROL_ROW& row) {
  if (row.callback != nullptr) return kCodeTokenButton;
  return row.token != 0 ? kCodeTokenLabel : 0;
}

// The folders and capsule files the folder list shows.
FolderBrowser gFlashFolder(u".cap", u".CAP");
// The flash service's start value of its progress word while an update runs.
uint32_t gProgressMaximum = 0;

ITEM_NODE* FlashNode(uint32_t own_id) {
  return gFlashRoot != nullptr ? FindNodeByOwnId(gFlashRoot, static_cast<int32_t>(own_id))
                               : nullptr;
}

ITEM_RECORD* FlashRecord(uint32_t own_id) {
  ITEM_NODE* node = FlashNode(own_id);
  return node != nullptr && node->widget != nullptr ? node->record : nullptr;
}

void SetNodeVisible(uint32_t own_id, bool visible) {
  if (CView* view = NodeView(FlashNode(own_id))) {
    view->SetVisible(visible);
    view->Invalidate();
  }
}

void WritePathLine() {
  SetOwnText(kStrFlashPathLine, OwnText(kStrFlashPathPrefix) + gFlashPath);
  RefreshOwnIdText(gFlashRoot, kFlashPathId);
}

void SetInternetButtonText(uint16_t source) {
  SetOwnText(kStrFlashInternetButton, OwnText(source));
  RefreshOwnIdText(gFlashRoot, kFlashInternetId);
}

// Lists without a widget have nothing to focus.
void ShowFlashWindowFocused(uint32_t own_id) {
  ShowNodeTree(gFlashRoot, FlashRecord(own_id));
  SetFlashProgressVisible(kProgressHidden);
}

void ShowFlashWindow() {
  ShowNodeTree(gFlashRoot, nullptr);
  SetFlashProgressVisible(kProgressHidden);
}

void Message(uint16_t text_token) {
  ShowMessageTokens(kStrFlashErrorTitle, text_token, kMessageBoxOk, nullptr);
}

bool Ask(uint16_t title_token, const CHAR16* text) {
  uint8_t answer = kAnswerNo;
  ShowMessageText(title_token, text, kMessageBoxYesNo, &answer);
  return answer == kAnswerYes;
}

bool AskTokens(uint16_t title_token, uint16_t text_token) {
  uint8_t answer = kAnswerNo;
  ShowMessageTokens(title_token, text_token, kMessageBoxYesNo, &answer);
  return answer == kAnswerYes;
}

// The flash window's part of the image write.
void DrawFlashProgress(uint32_t value) {
  ITEM_NODE* bar = FlashNode(kFlashProgressId);
  if (bar == nullptr || bar->widget == nullptr) return;
  bar->widget->SetValue(&value, gProgressMaximum);
  RedrawScreenOnly();
}

void ShowResetNotice() {
  ShowMessageTokens(kStrFlashNoticeTitle, kStrFlashResetNotice, kMessageBoxOk, nullptr);
}

void ShowUpdateFailed() {
  ShowMessageText(kStrFlashNoticeTitle, OwnText(kStrFlashUpdateFailed).c_str(), kMessageBoxOk,
                  nullptr);
}

constexpr FLASH_DISPLAY kFlashDisplay = {ShowFlashProcessing, DrawFlashProgress, ShowResetNotice,
                                         ShowUpdateFailed};

bool BitlockerNoticeDue() {
  void* cached = nullptr;
  UINTN cached_size = 0;
  if (FindVariableByName(u"Setup", &kSetupVariableGuid, &cached, &cached_size) != EFI_SUCCESS ||
      cached == nullptr || cached_size <= kSetupBitlockerToldByte) {
    return false;
  }
  if (static_cast<const uint8_t*>(cached)[kSetupBitlockerToldByte] != 0) return false;
  UINTN size = 0;
  const PoolPtr<uint8_t> stored(
      static_cast<uint8_t*>(ReadNvramVariable(u"Setup", &kSetupVariableGuid, nullptr, &size)));
  return stored != nullptr && size > kSetupBitlockerByte && stored.get()[kSetupBitlockerByte] == 1;
}

// The image the capsule's driver describes, once its verify accepted it.
FLASH_IMAGE_INFO gChosenImage = {};

std::u16string ImageQuestion(const FLASH_IMAGE_INFO& info) {
  CHAR16 text[kQuestionCharacters];
  SPrintWide(text, std::size(text), u"%s\n  Model: %a\n  Ver. %a%a\n  Date: %a",
             u"BIOS information:", info.model, info.version_major, info.version_minor, info.date);
  return text;
}

// Reads, judges, asks about and writes the capsule file `name`. Returns only when the capsule
// was refused, declined or not written; a written one resets the machine.
EFI_STATUS FlashCapsuleFile(const CHAR16* name) {
  if (BitlockerNoticeDue() && !AskTokens(kStrBitlockerTitle, kStrBitlockerNotice)) {
    ShowFlashWindow();
    return EFI_SUCCESS;
  }
  if (!AskTokens(kStrFlashErrorTitle, kStrFlashReadQuestion)) {
    ShowFlashWindow();
    return EFI_SUCCESS;
  }
  EFI_FILE_PROTOCOL* file = OpenVolumeFile(&gVolumeList, name, EFI_FILE_MODE_READ);
  if (file == nullptr) return EFI_LOAD_ERROR;
  uint8_t* bytes = nullptr;
  const UINTN size = ReadVolumeFile(file, &bytes, 0);
  CloseVolumeFile(file);
  const PoolPtr<uint8_t> owned(bytes);
  if (size == 0) {
    Message(kStrFlashReadingFailed);
    return EFI_LOAD_ERROR;
  }
  const ByteSpan capsule(owned.get(), size);

  const EFI_STATUS loaded = LoadFlashDriverFromCapsule(capsule);
  if (EFI_ERROR(loaded)) {
    RestorePlatformFlashService();
    if (loaded == EFI_SECURITY_VIOLATION) {
      Message(kStrFlashNotProperBios);
    } else {
      Message(kStrFlashNotUefiBios);
    }
    ShowFlashWindow();
    return EFI_SUCCESS;
  }
  PLATFORM_FLASH_PROTOCOL* flash = LocatePlatformFlash();
  if (EFI_ERROR(VerifyFlashImage(capsule, EFI_SUCCESS, flash))) {
    RestorePlatformFlashService();
    Message(kStrFlashNotProperBios);
    ShowFlashWindow();
    return EFI_SUCCESS;
  }
  gChosenImage = ReadFlashImageInfo(flash);
  ShowFirmwareInfo();
  if (!Ask(kStrFlashUpdateTitle, ImageQuestion(gChosenImage).c_str())) {
    RestorePlatformFlashService();
    ShowFlashWindow();
    return EFI_SUCCESS;
  }

  ShowFlashWindow();
  CHAR16 target[kFlashPathCharacters + kQuestionCharacters];
  SPrintWide(target, std::size(target), u"%s%s%a-VORN-%a%a.CAP",
             OwnText(kStrFlashPathPrefix).c_str(), gFlashPath, gChosenImage.model,
             gChosenImage.version_major, gChosenImage.version_minor);
  SetOwnText(kStrFlashPathLine, target);
  RefreshOwnIdText(gFlashRoot, kFlashPathId);
  RedrawScreenOnly();

  CHAR16 error_text[kFlashErrorTextCharacters] = {};
  if (EFI_ERROR(FlashFirmwareImage(capsule, kFlashDisplay, error_text, std::size(error_text)))) {
    RestorePlatformFlashService();
    ShowMessageStrings(OwnText(kStrFlashUpdateFailedTitle).c_str(), error_text, kMessageBoxOk,
                       nullptr);
    WritePathLine();
    ShowFlashWindowFocused(kFlashFolderListId);
    return EFI_SUCCESS;
  }
  ResetAfterFlash(kFlashDisplay);
  return EFI_SUCCESS;
}

// The request is written back as 0 with the attributes it was stored with, since a write with
// other attributes would be refused.
void ConsumeFlashRequest() {
  uint8_t pending = 0;
  UINTN size = sizeof(pending);
  uint32_t attributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
  if (EFI_ERROR(gRuntimeServices->get_variable(const_cast<CHAR16*>(kFlashUpdateRequestVariable),
                                               const_cast<EFI_GUID*>(&kFlashUpdateRequestGuid),
                                               &attributes, &size, &pending))) {
    attributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
  }
  uint8_t consumed = 0;
  gRuntimeServices->set_variable(const_cast<CHAR16*>(kFlashUpdateRequestVariable),
                                 const_cast<EFI_GUID*>(&kFlashUpdateRequestGuid), attributes,
                                 sizeof(consumed), &consumed);
}

}  // namespace

void OpenFlashUtility() { RunFlashUtility(); }

void RunFlashUtility() {
  gFlashVolumesPresent = 1;
  if (EFI_ERROR(BuildVolumeList()) || gVolumeList.volume_count == 0) {
    FreeVolumeList();
    gFlashVolumesPresent = 0;
  }
  if (gFlashPath == nullptr) {
    gFlashPath = static_cast<CHAR16*>(AllocZeroedBuffer(kFlashPathCharacters * sizeof(CHAR16)));
  }
  if (gFlashPath == nullptr) return;
  SPrintWide(gFlashPath, kFlashPathCharacters, u"%s", kFirstVolume);
  SetOwnText(kStrFlashPathLine, OwnText(kStrFlashPathPrefix) + gFlashPath);

  BuildFlashWindow();
  if (gFlashRoot == nullptr) return;
  ShowCurrentFirmwareInfo();
  if (gFlashVolumesPresent != 0) ListFlashFolder();

  ShowFlashWindow();
  PushReturnWindow(gFlashRoot, nullptr);

  FlashUpdateFromMemory(kFlashDisplay);
  const uint32_t boot_mode = ReadBootMode();
  if (boot_mode != kBootModeFlashUpdate && boot_mode != kBootModeRecovery) {
    ChooseUpdateMethod();
    if (gUpdateMethodRoot != nullptr) ShowNodeTree(gUpdateMethodRoot, nullptr);
  }
  ConsumeFlashRequest();
}

void BuildFlashWindow() {
  if (gFlashRoot != nullptr) {
    FreeWindowLists(gFlashRoot);
    DiscardWindowTree(&gFlashRoot);
  }
  WINDOW_CONTROL_ROW rows[kFlashRowCount];
  std::copy(std::begin(kFlashRows), std::end(kFlashRows), rows);
  uint64_t count = kFlashRowCount;
  if (gSetupByte453 != 0) {
    const uint32_t brand = kFlashBrandId;
    RemoveWindowRow(rows, &count, &brand);
  }
  if (gFlashVolumesPresent == 0) {
    for (uint32_t list : {uint32_t{kFlashDriveListId}, uint32_t{kFlashFolderListId}}) {
      RemoveWindowRow(rows, &count, &list);
    }
  }
  const WINDOW_TABLE table = {rows, static_cast<UINTN>(count), kFlashLayout.data()};
  gFlashRoot = BuildWindowTree(table, {kCodeFlashRoot, true, FlashRowCode});
  if (gFlashRoot == nullptr) return;
  if (WINDOW_ITEM_DATA* data = WindowItemData(gFlashRoot->record)) {
    data->on_event = OnFlashWindowKey;
    gFlashRoot->callback_flag = 1;
  }
  for (uint32_t own_id : {uint32_t{kFlashDriveListId}, uint32_t{kFlashFolderListId}}) {
    ITEM_NODE* list = FlashNode(own_id);
    if (list == nullptr) continue;
    WINDOW_ITEM_DATA* data = WindowItemData(list->record);
    if (data == nullptr) continue;
    data->on_line = data->on_event;
    data->on_event = nullptr;
    list->control_data_kind = kControlDataOptionList;
    MakeWindowList(list);
  }
  if (ITEM_NODE* bar = FlashNode(kFlashProgressId)) bar->control_data_kind = kEditKindProgress;
  SetInternetButtonText(kStrInternetOffline);
}

void ChooseUpdateMethod() {
  DiscardWindowTree(&gUpdateMethodRoot);
  const WINDOW_TABLE table = {kMethodRows, std::size(kMethodRows), kMethodLayout.data()};
  gUpdateMethodRoot = BuildWindowTree(table, {kCodeWindowRoot, true, MethodRowCode});
}

void ShowCurrentFirmwareInfo() {
  PLATFORM_FLASH_PROTOCOL* flash = LocatePlatformFlash();
  if (flash == nullptr) return;
  const FLASH_IMAGE_INFO info = ReadFlashImageInfo(flash);
  SetOwnText(kStrFlashModelLine, OwnText(kStrFlashModelPrefix) + u" " + AsciiText(info.model));
  SetOwnText(kStrFlashVersionLine, OwnText(kStrFlashVersionPrefix) + u" " +
                                       AsciiText(gFlashSettings.version_major) +
                                       AsciiText(gFlashSettings.version_minor));
  SetOwnText(kStrFlashDateLine, OwnText(kStrFlashDatePrefix) + AsciiText(gFlashSettings.date));
  for (uint32_t own_id : {kFlashModelId, kFlashVersionId, kFlashDateId}) {
    RefreshOwnIdText(gFlashRoot, own_id);
  }
}

void ShowFirmwareInfo() {
  SetOwnText(kStrFlashFileModelLine, OwnText(kStrFlashModelPrefix) + AsciiText(gChosenImage.model));
  SetOwnText(kStrFlashFileVersionLine, OwnText(kStrFlashVersionPrefix) +
                                           AsciiText(gChosenImage.version_major) +
                                           AsciiText(gChosenImage.version_minor));
  SetOwnText(kStrFlashFileDateLine, OwnText(kStrFlashDatePrefix) + AsciiText(gChosenImage.date));
  for (uint32_t own_id : {kFlashFileModelId, kFlashFileVersionId, kFlashFileDateId}) {
    RefreshOwnIdText(gFlashRoot, own_id);
  }
  if (gFlashRoot != nullptr) ApplyNodeUpdates(gFlashRoot);
}

void ListFlashFolder() {
  if (!gFlashFolder.List(&gVolumeList, gFlashPath)) return;
  ITEM_NODE* folder = FlashNode(kFlashFolderListId);
  if (folder == nullptr) return;
  SetWindowListRows(folder->record, gFlashFolder.Rows());
  RaiseUpdateLevel(folder, kUpdateLayout);
  if (folder->widget != nullptr) {
    WritePathLine();
    ShowFlashWindowFocused(kFlashFolderListId);
  }
}

EFI_STATUS OnFlashDriveChosen(ITEM_RECORD* record, INTN value) {
  if (value == kFillListRows) {
    std::vector<std::u16string> rows;
    for (UINTN i = 0; i < gVolumeList.volume_count; ++i) rows.emplace_back(gVolumeList.labels[i]);
    SetWindowListRows(record, std::move(rows));
    return EFI_SUCCESS;
  }
  if (value == kListLeft) {
    LeaveFlashUtility();
    return EFI_SUCCESS;
  }
  if (value < 0 || static_cast<UINTN>(value) >= gVolumeList.volume_count) return EFI_SUCCESS;
  SPrintWide(gFlashPath, kDriveNameCharacters, u"fs%d:\\", static_cast<uint64_t>(value));
  ListFlashFolder();
  return EFI_SUCCESS;
}

EFI_STATUS OnFlashFileChosen(ITEM_RECORD*, INTN value) {
  if (gVolumeList.volume_count == 0) BuildVolumeList();
  if (value == kFillListRows) return EFI_SUCCESS;
  if (value == kListLeft) {
    LeaveFlashUtility();
    return EFI_SUCCESS;
  }
  CHAR16 full[kFolderPathCharacters];
  const FOLDER_PICK pick = gFlashFolder.Choose(value, gFlashPath, full);
  if (pick == FOLDER_PICK::kMoved) ListFlashFolder();
  return pick == FOLDER_PICK::kFile ? FlashCapsuleFile(full) : EFI_SUCCESS;
}

void ShowFlashProcessing() {
  PLATFORM_FLASH_PROTOCOL* flash = LocatePlatformFlash();
  gProgressMaximum =
      flash != nullptr && flash->info != nullptr && flash->info->progress_word != nullptr
          ? *flash->info->progress_word
          : 0;
  SetOwnText(kStrFlashProcessingLine, OwnText(kStrFlashProcessing));
  RefreshOwnIdText(gFlashRoot, kFlashProcessingId);
  SetNodeVisible(kFlashHelpBoxId, false);
  SetNodeVisible(kFlashProcessingId, true);
  SetFlashProgressVisible(kProgressShown);
  DrawFlashProgress(0);
}

void SetFlashProgressVisible(uint8_t mode) {
  const bool shown = mode != kProgressHidden;
  SetNodeVisible(kFlashProgressId, shown);
  if (!shown) {
    // The help area comes back whenever the progress display goes.
    SetNodeVisible(kFlashProcessingId, false);
    SetNodeVisible(kFlashHelpBoxId, true);
  }
}

void LeaveFlashUtility() {
  if (!AskTokens(kStrFlashErrorTitle, kStrFlashLeaveQuestion)) {
    ShowNodeTree(ReturnWindow(), nullptr);
    return;
  }
  PopReturnWindow();
  if (ReadBootMode() == kBootModeRecovery) {
    gRuntimeServices->reset_system(EfiResetCold, EFI_SUCCESS, 0, nullptr);
    return;
  }
  gUpdateMethodChoice = kMethodNone;
  gFlashFolder.Clear();
  if (ReturnWindow() != nullptr) {
    ShowNodeTree(ReturnWindow(), ReturnFocus());
  } else {
    // Started by the boot mode or a request, over no window: leaving ends the front end.
    CApplication::GetInstance()->Quit();
  }
}

EFI_STATUS CloseFlashUtility(ITEM_RECORD* record, INTN) {
  if (record == kNoRecord) return EFI_SUCCESS;
  LeaveFlashUtility();
  return EFI_SUCCESS;
}

EFI_STATUS OnFlashWindowKey(ITEM_RECORD*, INTN) {
  if (CApplication::GetInstance()->GetLastKey().scan_code == SCAN_ESC) LeaveFlashUtility();
  return EFI_SUCCESS;
}

EFI_STATUS UpdateFromStorage(ITEM_RECORD*, INTN) {
  if (gUpdateMethodChoice != kMethodStorage) {
    gUpdateMethodChoice = kMethodStorage;
    return EFI_SUCCESS;
  }
  gUpdateMethodChoice = kMethodNone;
  if (gFlashVolumesPresent != 0) {
    ShowFlashWindowFocused(kFlashDriveListId);
  } else {
    ShowFlashWindow();
  }
  return EFI_SUCCESS;
}

EFI_STATUS UpdateFromInternet(ITEM_RECORD*, INTN) {
  if (gUpdateMethodChoice != kMethodInternet) {
    gUpdateMethodChoice = kMethodInternet;
    return EFI_SUCCESS;
  }
  if (EnableNetworkStack()) {
    gUpdateMethodChoice = kMethodNone;
    StartInternetUpdate(nullptr, 0);
  }
  return EFI_SUCCESS;
}

EFI_STATUS OnUpdateMethodNext(ITEM_RECORD* record, INTN argument) {
  switch (gUpdateMethodChoice) {
    case kMethodStorage:
      return UpdateFromStorage(record, argument);
    case kMethodInternet:
      return UpdateFromInternet(record, argument);
    default:
      return EFI_SUCCESS;
  }
}
