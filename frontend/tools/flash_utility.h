// The firmware flash utility: a full-screen window with a drive list, a folder list of capsule
// files, the running firmware's model, version and date and those of the chosen image, and a
// help area that becomes the progress display while the image is written; in front of it a small
// chooser asks whether to update from a storage device or over the Internet. Entered from the
// Exit page, and at front-end start in the flash-update and recovery boot modes, where a capsule
// the platform left in memory is flashed at once.
#pragma once

#include <cstdint>

#include "frontend/item_tree.h"
#include "frontend/tools/folder_browser.h"

// Own ids of the flash window's rows; view ids are own id + kFlashViewOffset.
enum FlashWindowRow : uint32_t {
  kFlashRootId = 700416,
  kFlashBackgroundId = 700417,
  kFlashBrandId = 700418,
  kFlashListPanelId = 700419,
  kFlashTitleId = 700420,
  kFlashRuleId = 700421,
  kFlashHeadingId = 700422,
  kFlashModelId = 700423,
  kFlashVersionId = 700424,
  kFlashDateId = 700425,
  kFlashPathId = 700426,
  kFlashDriveHeadingId = 700427,
  kFlashFolderHeadingId = 700428,
  kFlashInternetBoxId = 700429,
  kFlashInternetId = 700430,
  kFlashSeparatorId = 700431,
  kFlashStorageBoxId = 700432,
  kFlashStorageIconId = 700433,
  kFlashStorageLabelId = 700434,
  kFlashDriveBoxId = 700435,
  kFlashFolderBoxId = 700436,
  kFlashDriveListId = 700437,
  kFlashFolderListId = 700438,
  kFlashFileBoxId = 700439,
  kFlashFilePanelId = 700440,
  kFlashFileHeadingId = 700441,
  kFlashFileModelId = 700442,
  kFlashFileVersionId = 700443,
  kFlashFileDateId = 700444,
  kFlashHelpBoxId = 700445,
  kFlashHelpPanelId = 700446,
  kFlashHelpHeadingId = 700447,
  kFlashHelpTextId = 700448,
  kFlashProcessingId = 700449,
  kFlashProgressId = 700450,
  kFlashExitBoxId = 700451,
  kFlashExitId = 700452,
  // The update-method chooser.
  kMethodRootId = 700453,
  kMethodPanelId = 700455,
  kMethodBodyId = 700456,
  kMethodTitleId = 700457,
  kMethodPromptId = 700458,
  kMethodRuleId = 700459,
  kMethodButtonsId = 700460,
  kMethodStorageId = 700461,
  kMethodDividerId = 700462,
  kMethodInternetId = 700463,
  kMethodNextId = 700464,
};
inline constexpr uint32_t kFlashViewOffset = 2048;

enum UpdateMethod : uint8_t {
  kMethodNone = 0,
  kMethodStorage = 1,
  kMethodInternet = 2,
};

// The current folder: "fsN:\" and folder names each ended by a backslash.
inline constexpr size_t kFlashPathCharacters = kFolderPathCharacters;

extern ITEM_NODE* gFlashRoot;
extern ITEM_NODE* gUpdateMethodRoot;
extern CHAR16* gFlashPath;
extern uint8_t gFlashVolumesPresent;
extern uint8_t gUpdateMethodChoice;

// The Exit page's action: runs the utility over the setup pages.
void OpenFlashUtility();
// Builds and shows the window (and, outside the flash-update and recovery boots, the chooser
// over it), flashes a capsule the platform left in memory and consumes a pending request.
// Returns to the caller's loop, which shows the window from then on.
void RunFlashUtility();

void BuildFlashWindow();
void ChooseUpdateMethod();
void ShowCurrentFirmwareInfo();
void ShowFirmwareInfo();
// Lists gFlashPath's folders and capsule files into the folder list; a folder that cannot be
// listed leaves the list as it was.
void ListFlashFolder();

// The lists' callbacks: a row index, kFillListRows or kListLeft.
EFI_STATUS OnFlashDriveChosen(ITEM_RECORD* record, INTN value);
EFI_STATUS OnFlashFileChosen(ITEM_RECORD* record, INTN value);

// The progress display under the image write; each only draws.
void ShowFlashProcessing();
enum FlashProgressMode : uint8_t { kProgressShown = 1, kProgressHidden = 2 };
void SetFlashProgressVisible(uint8_t mode);

// Asks before leaving; Yes restores the window that was shown at entry (and resets the machine
// in the recovery boot).
void LeaveFlashUtility();
EFI_STATUS CloseFlashUtility(ITEM_RECORD* record, INTN argument);
EFI_STATUS OnFlashWindowKey(ITEM_RECORD* record, INTN argument);

// The chooser's buttons: the first press selects, the second acts.
EFI_STATUS UpdateFromStorage(ITEM_RECORD* record, INTN argument);
EFI_STATUS UpdateFromInternet(ITEM_RECORD* record, INTN argument);
EFI_STATUS OnUpdateMethodNext(ITEM_RECORD* record, INTN argument);
