#include "frontend/tools/oc_profile_window.h"

#include <string>
#include <vector>

#include "browser/engine/build_settings.h"
#include "browser/engine/hii_string.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_print.h"
#include "browser/lib/wide_string.h"
#include "frontend/dialog_look.h"
#include "frontend/edit_box_window.h"
#include "frontend/front_end_state.h"
#include "frontend/message_box.h"
#include "frontend/node_widgets.h"
#include "frontend/string_tokens.h"
#include "frontend/tools/flash_settings.h"
#include "frontend/tools/folder_browser.h"
#include "frontend/tools/oc_profile_files.h"
#include "frontend/tools/settings_report.h"
#include "frontend/tools/token_texts.h"
#include "frontend/tools/volume_list.h"
#include "frontend/window_list.h"
#include "frontend/window_rows.h"
#include "frontend/window_stack.h"
#include "frontend/window_tree_reuse.h"
#include "gui/framework/application.h"
#include "gui/framework/setup_value_text.h"
#include "gui/widgets/option_list.h"
#include "uefi/simple_text.h"

ITEM_NODE* gOcProfileRoot = nullptr;

namespace {

constexpr uint32_t View(uint32_t own_id) { return own_id + kOcProfileViewOffset; }

constexpr const CHAR16* kProfileSuffix = u".CMO";
constexpr const CHAR16* kReportSuffix = u"_setting.txt";
constexpr uint32_t kControlKeys = EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED;
static_assert(kProfilePathCharacters == kFolderPathCharacters);

using Rows = WindowRows<kOcProfileViewOffset>;

constexpr uint32_t kOcRowCount = 23;
constexpr WINDOW_CONTROL_ROW kOcRows[kOcRowCount] = {
    Rows::Box(0, kOcRootId),
    Rows::Image(kOcRootId, kOcBackgroundId),
    Rows::Image(kOcRootId, kOcBrandId),
    Rows::Image(kOcRootId, kOcTitleImageId),
    Rows::Label(kOcRootId, kOcDescriptionId, kStrProfileDescription),
    Rows::Image(kOcRootId, kOcIconId),
    Rows::Label(kOcRootId, kOcHeadingId, kStrProfileCurrentHeading),
    Rows::Label(kOcRootId, kOcModelId, kStrProfileModelLine),
    Rows::Label(kOcRootId, kOcVersionId, kStrProfileVersionLine),
    Rows::Label(kOcRootId, kOcDateId, kStrProfileDateLine),
    Rows::Label(kOcRootId, kOcPathId, kStrProfilePathLine),
    Rows::Label(kOcRootId, kOcDriveHeadingId, kStrProfileDriveHeading),
    Rows::Label(kOcRootId, kOcFolderHeadingId, kStrProfileFolderHeading),
    Rows::Box(kOcRootId, kOcDriveBoxId),
    Rows::Box(kOcRootId, kOcFolderBoxId),
    Rows::Row(SelectOcProfileDrive, 0, kValueOption, kWidgetListBox, kOcDriveBoxId, kOcDriveListId),
    Rows::Row(LoadOcProfile, 0, kValueOption, kWidgetListBox, kOcFolderBoxId, kOcFolderListId),
    Rows::Box(kOcRootId, kOcHelpBoxId),
    Rows::Image(kOcHelpBoxId, kOcHelpIconId),
    Rows::Label(kOcHelpBoxId, kOcHelpHeadingId, kStrProfileHelpHeading),
    Rows::Label(kOcHelpBoxId, kOcHelpTextId, kStrProfileKeyHelp),
    Rows::Box(kOcRootId, kOcExitBoxId),
    Rows::Row(OnOcProfileExitButton, kStrProfileExit, kValueText, kWidgetButton, kOcExitBoxId,
              kOcExitId),
};

constexpr uint32_t kTextSize = 14;
constexpr int32_t kTextHeight = 3 * theme::kRhythm;

// A picture of the front end's image set.
enum OcProfileImage : uint32_t {
  kImageBrand = 4,
  kImageTitle = 5,
  kImageHelp = 6,
  kImageBackground = 2050,
  kImageFlash = 2051,
};
constexpr int32_t kHelpIconSize = 3 * theme::kRhythm;
// The help texts start clear of the icon.
constexpr int32_t kHelpTextX = theme::kPadding + kHelpIconSize + theme::kRhythm;

constexpr std::array<LAYOUT_ROW, 8> Line(uint32_t view, int32_t x, int32_t y, int32_t width,
                                         uint32_t colour = theme::kValue) {
  return dialog_look::Text(view, x, y, width, kTextHeight, colour, kTextSize);
}

constexpr auto kOcLayout = dialog_look::Join(
    dialog_look::Frame(View(kOcRootId), 0, 0, dialog_look::kScreenWidth, 768),
    dialog_look::Picture(View(kOcBackgroundId), 0, 0, dialog_look::kScreenWidth, 768,
                         kImageBackground),
    dialog_look::Picture(View(kOcBrandId), 19, 15, 67, 14, kImageBrand),
    dialog_look::Picture(View(kOcTitleImageId), 105, 14, 360, 19, kImageTitle),
    Line(View(kOcDescriptionId), 47, 70, 930, theme::kLabel),
    dialog_look::Picture(View(kOcIconId), 47, 108, 17, 17, kImageFlash),
    dialog_look::Text(View(kOcHeadingId), 69, 106, 300, kTextHeight, theme::kAccent,
                      theme::kTextTitle),
    Line(View(kOcModelId), 105, 135, 250), Line(View(kOcVersionId), 365, 135, 250),
    Line(View(kOcDateId), 818, 135, 180), Line(View(kOcPathId), 47, 175, 930, theme::kLabel),
    Line(View(kOcDriveHeadingId), 80, 206, 200, theme::kHint),
    Line(View(kOcFolderHeadingId), 315, 206, 200, theme::kHint),
    dialog_look::Frame(View(kOcDriveBoxId), 90, 230, 180, 300),
    dialog_look::Frame(View(kOcFolderBoxId), 320, 230, 660, 300),
    dialog_look::BrowserList(View(kOcDriveListId), 0, 0, 180, 300),
    dialog_look::BrowserList(View(kOcFolderListId), 0, 0, 660, 300),
    dialog_look::Frame(View(kOcHelpBoxId), 40, 585, 940, 105),
    dialog_look::Picture(View(kOcHelpIconId), theme::kPadding, theme::kRhythm, kHelpIconSize,
                         kHelpIconSize, kImageHelp),
    Line(View(kOcHelpHeadingId), kHelpTextX, theme::kRhythm, 200, theme::kAccent),
    dialog_look::Text(View(kOcHelpTextId), kHelpTextX, 4 * theme::kRhythm, 880, 8 * theme::kRhythm,
                      theme::kHint, theme::kTextSmall),
    dialog_look::Frame(View(kOcExitBoxId), 860, 30, 120, 35),
    dialog_look::Button(View(kOcExitId), 0, 0, 120, 35), dialog_look::End());

uint32_t OcRowCode(const WINDOW_CONTROL_ROW& row) {
  switch (row.own_id) {
    case kOcDriveListId:
    case kOcFolderListId:
      return kCodeDriveList;
    case kOcExitId:
      return kCodeTokenButton;
    default:
      return row.token != 0 && row.callback == nullptr ? kCodeTokenLabel : 0;
  }
}

// The window's state while it is open.
struct OC_PROFILE_STATE {
  SETUP_PROFILE_CALLBACK callback = nullptr;
  CHAR16* path = nullptr;  // kProfilePathCharacters
  bool closing = false;
};
OC_PROFILE_STATE gOc;
// The folders and profiles the folder list shows.
FolderBrowser gOcFolder(u".cmo", u".CMO");

ITEM_NODE* OcNode(uint32_t own_id) {
  return gOcProfileRoot != nullptr ? FindNodeByOwnId(gOcProfileRoot, static_cast<int32_t>(own_id))
                                   : nullptr;
}

void WritePathLine() {
  SetOwnText(kStrProfilePathLine, OwnText(kStrProfilePathPrefix) + gOc.path);
  RefreshOwnIdText(gOcProfileRoot, kOcPathId);
}

void Tell(uint16_t text_token) {
  ShowMessageTokens(kStrProfileTitle, text_token, kMessageBoxOk, nullptr);
}

void TellSaved(const CHAR16* name) {
  CHAR16 text[kProfilePathCharacters + 32];
  SPrintWide(text, std::size(text), OwnText(kStrProfileSavedAs).c_str(), name);
  ShowMessageText(kStrProfileSaved, text, kMessageBoxOk, nullptr);
}

// A file that cannot be made ends the window: the stick is one the tool cannot write.
void TellNotCreated() {
  ShowMessageStrings(OwnText(kStrProfileNtfsTitle).c_str(), OwnText(kStrCaptureNtfs).c_str(),
                     kMessageBoxOk, nullptr);
  gOc.closing = true;
  CApplication::GetInstance()->EndModal();
}

// Asks for a file name; false when none was typed.
bool AskName(uint16_t prompt_token, CHAR16 (&name)[kProfileNameCharacters]) {
  name[0] = 0;
  ShowEditBox(gEngineHiiHandle, kStrProfileTitle, prompt_token, name, kProfileNameCharacters - 1);
  return name[0] != 0;
}

void SaveProfile() {
  CHAR16 name[kProfileNameCharacters];
  if (!AskName(kStrProfileSaveQuestion, name)) return;
  CHAR16 full[kProfilePathCharacters];
  if (!IsPlainFileName(name) ||
      !JoinProfilePath(full, std::size(full), gOc.path, name, kProfileSuffix)) {
    Tell(kStrProfileSaveFailed);
    return;
  }
  switch (SaveProfileFile(&gVolumeList, full, gOc.callback)) {
    case PROFILE_OUTCOME::kDone:
      TellSaved(full);
      return;
    case PROFILE_OUTCOME::kNotCreated:
      TellNotCreated();
      return;
    default:
      Tell(kStrProfileSaveFailed);
      return;
  }
}

void SaveReport() {
  CHAR16 name[kProfileNameCharacters];
  if (!AskName(kStrProfileReportQuestion, name)) return;
  gReportLines.clear();
  BuildSettingsReport();
  if (gReportLines.empty()) return;
  CHAR16 full[kProfilePathCharacters];
  if (!IsPlainFileName(name) ||
      !JoinProfilePath(full, std::size(full), gOc.path, name, kReportSuffix)) {
    gReportLines.clear();
    Tell(kStrProfileSaveFailed);
    return;
  }
  EFI_TIME now = {};
  gRuntimeServices->get_time(&now, nullptr);
  const PROFILE_OUTCOME outcome = SaveReportFile(&gVolumeList, full, ReportText(gReportLines, now));
  gReportLines.clear();
  switch (outcome) {
    case PROFILE_OUTCOME::kDone:
      TellSaved(full);
      return;
    case PROFILE_OUTCOME::kNotCreated:
      TellNotCreated();
      return;
    default:
      Tell(kStrProfileSaveFailed);
      return;
  }
}

void LoadProfileNamed(const CHAR16* full) {
  uint8_t answer = kAnswerNo;
  ShowMessageTokens(kStrProfileTitle, kStrProfileLoadQuestion, kMessageBoxYesNo, &answer);
  if (answer != kAnswerYes) return;
  switch (LoadProfileFile(&gVolumeList, full, gOc.callback)) {
    case PROFILE_OUTCOME::kDone:
      Tell(kStrProfileLoaded);
      return;
    case PROFILE_OUTCOME::kReadFailed:
      Tell(kStrProfileReadFailed);
      return;
    case PROFILE_OUTCOME::kLoadRefused:
      Tell(kStrProfileLoadFailed);
      return;
    default:
      // A file that vanished since it was listed: the listing is made anew.
      ListOcProfileFolder();
      return;
  }
}

void CloseWindow() {
  gOcFolder.Clear();
  if (gOcProfileRoot != nullptr) {
    DestroyNodeWidgets(gOcProfileRoot);
    FreeWindowLists(gOcProfileRoot);
    DiscardWindowTree(&gOcProfileRoot);
  }
  FreePoolBuffer(gOc.path);
  gOc = {};
  FreeVolumeList();
}

}  // namespace

EFI_STATUS EFIAPI LaunchOcProfile(SETUP_PROFILE_CALLBACK callback) {
  if (callback == nullptr) return EFI_INVALID_PARAMETER;
  if (EFI_ERROR(BuildVolumeList()) || gVolumeList.usb_count == 0) {
    FreeVolumeList();
    ShowMessageStrings(OwnText(kStrProfileUnableTitle).c_str(),
                       OwnText(kStrProfileUnableText).c_str(), kMessageBoxOk, nullptr);
    return EFI_LOAD_ERROR;
  }
  if (gOcProfileRoot != nullptr) CloseWindow();
  gOc.callback = callback;
  OpenOcProfile();
  if (gOcProfileRoot == nullptr) {
    CloseWindow();
    return EFI_OUT_OF_RESOURCES;
  }
  ITEM_NODE* const saved_tree = ShownWindow();
  ITEM_RECORD* const saved_focus = ReturnFocus();
  ShowNodeTree(gOcProfileRoot, nullptr);
  PushReturnWindow(gOcProfileRoot, saved_focus);
  // Every message box ends the loop it runs in, and so this one: the window runs until it is
  // left on purpose.
  CApplication* application = CApplication::GetInstance();
  while (!gOc.closing) {
    ShowNodeTree(gOcProfileRoot, ReturnFocus());
    application->RunModal();
  }
  CloseWindow();
  PopReturnWindow();
  ShowNodeTree(saved_tree, saved_focus);
  return EFI_SUCCESS;
}

void OpenOcProfile() {
  gOc.path = static_cast<CHAR16*>(AllocZeroedBuffer(kProfilePathCharacters * sizeof(CHAR16)));
  if (gOc.path == nullptr || gVolumeList.usb_count == 0) return;
  SPrintWide(gOc.path, kProfilePathCharacters, u"%s", gVolumeList.usb_names[0]);
  SetOwnText(kStrProfilePathLine, OwnText(kStrProfilePathPrefix) + gOc.path);
  BuildOcProfileWindow();
  if (gOcProfileRoot == nullptr) return;
  SetOwnText(kStrProfileModelLine,
             OwnText(kStrProfileModelPrefix) + u" " + AsciiText(gBuildSettings->board_model));
  SetOwnText(kStrProfileVersionLine, OwnText(kStrProfileVersionPrefix) + u" " +
                                         AsciiText(gFlashSettings.version_major) +
                                         AsciiText(gFlashSettings.version_minor));
  SetOwnText(kStrProfileDateLine, OwnText(kStrProfileDatePrefix) + AsciiText(gFlashSettings.date));
  ListOcProfileFolder();
}

void BuildOcProfileWindow() {
  WINDOW_CONTROL_ROW rows[kOcRowCount];
  std::copy(std::begin(kOcRows), std::end(kOcRows), rows);
  uint64_t count = kOcRowCount;
  if (gSetupByte453 != 0) {
    const uint32_t brand = kOcBrandId;
    RemoveWindowRow(rows, &count, &brand);
  }
  const WINDOW_TABLE table = {rows, static_cast<UINTN>(count), kOcLayout.data()};
  gOcProfileRoot = BuildWindowTree(table, {kCodeZadedizRoot, true, OcRowCode});
  if (gOcProfileRoot == nullptr) return;
  if (WINDOW_ITEM_DATA* data = WindowItemData(gOcProfileRoot->record)) {
    data->on_event = SaveOcProfile;
    gOcProfileRoot->callback_flag = 1;
  }
  for (uint32_t own_id : {uint32_t{kOcDriveListId}, uint32_t{kOcFolderListId}}) {
    ITEM_NODE* list = OcNode(own_id);
    WINDOW_ITEM_DATA* data = list != nullptr ? WindowItemData(list->record) : nullptr;
    if (data == nullptr) continue;
    data->on_line = data->on_event;
    data->on_event = nullptr;
    list->control_data_kind = kControlDataOptionList;
    MakeWindowList(list);
  }
}

void ListOcProfileFolder() {
  ITEM_NODE* folder = FindNodeById(gOcProfileRoot, static_cast<int32_t>(View(kOcFolderListId)));
  if (folder == nullptr) return;
  if (!gOcFolder.List(&gVolumeList, gOc.path)) return;
  SetWindowListRows(folder->record, gOcFolder.Rows());
  RaiseUpdateLevel(folder, kUpdateLayout);
  if (folder->widget != nullptr) {
    WritePathLine();
    ShowNodeTree(gOcProfileRoot, folder->record);
  }
}

EFI_STATUS SelectOcProfileDrive(ITEM_RECORD* record, INTN event) {
  if (event == kFillListRows) {
    std::vector<std::u16string> rows;
    for (UINTN i = 0; i < gVolumeList.usb_count; ++i) rows.emplace_back(gVolumeList.usb_labels[i]);
    SetWindowListRows(record, std::move(rows));
    return EFI_SUCCESS;
  }
  if (event == kListLeft) {
    ConfirmCloseOcProfile();
    return EFI_SUCCESS;
  }
  if (event < 0 || static_cast<UINTN>(event) >= gVolumeList.usb_count) return EFI_SUCCESS;
  SPrintWide(gOc.path, kProfilePathCharacters, u"%s", gVolumeList.usb_names[event]);
  ListOcProfileFolder();
  return EFI_SUCCESS;
}

EFI_STATUS LoadOcProfile(ITEM_RECORD*, INTN event) {
  if (event == kFillListRows) return EFI_SUCCESS;
  if (event == kListLeft) {
    ConfirmCloseOcProfile();
    return EFI_SUCCESS;
  }
  CHAR16 full[kFolderPathCharacters];
  switch (gOcFolder.Choose(event, gOc.path, full)) {
    case FOLDER_PICK::kMoved:
      ListOcProfileFolder();
      break;
    case FOLDER_PICK::kFile:
      LoadProfileNamed(full);
      break;
    case FOLDER_PICK::kNothing:
      break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS SaveOcProfile(ITEM_RECORD*, INTN) {
  const KEY_CODE_DATA& key = CApplication::GetInstance()->GetLastKey();
  if (key.scan_code == SCAN_ESC) {
    ConfirmCloseOcProfile();
    return EFI_SUCCESS;
  }
  if (key.scan_code != SCAN_F2) return EFI_SUCCESS;
  const bool control =
      (key.shift_state & EFI_SHIFT_STATE_VALID) != 0 && (key.shift_state & kControlKeys) != 0;
  if (control) {
    SaveReport();
  } else {
    SaveProfile();
  }
  if (!gOc.closing) ListOcProfileFolder();
  return EFI_SUCCESS;
}

void ConfirmCloseOcProfile() {
  uint8_t answer = kAnswerNo;
  ShowMessageTokens(kStrProfileExitQuestion, kStrProfileEmptyText, kMessageBoxYesNo, &answer);
  if (answer != kAnswerYes) return;
  gOc.closing = true;
  CApplication::GetInstance()->EndModal();
}

EFI_STATUS OnOcProfileExitButton(ITEM_RECORD* record, INTN) {
  if (record == kNoRecord) return EFI_SUCCESS;
  ConfirmCloseOcProfile();
  return EFI_SUCCESS;
}
