// The V.A. Zadediz window: another driver, through the setup service, lets the user save the
// current settings as a profile file (*.CMO) on a USB drive, load one back, or write a report of
// the settings beside them. The calling driver's callback makes and applies the profile's bytes;
// this window browses the USB volumes and folders, asks, and words the outcome. It runs as a
// modal window over whatever the front end shows, which comes back when it closes.
#pragma once

#include <cstdint>

#include "frontend/item_tree.h"
#include "uefi/setup_service.h"

// Own ids of the window's rows; view ids are own id + kOcProfileViewOffset.
enum OcProfileRow : uint32_t {
  kOcRootId = 0xAB000,
  kOcBackgroundId = 0xAB001,
  kOcDescriptionId = 0xAB002,
  kOcBrandId = 0xAB003,
  kOcTitleImageId = 0xAB004,
  kOcIconId = 0xAB005,
  kOcHeadingId = 0xAB006,
  kOcModelId = 0xAB007,
  kOcVersionId = 0xAB008,
  kOcDateId = 0xAB009,
  kOcPathId = 0xAB00A,
  kOcDriveHeadingId = 0xAB00B,
  kOcFolderHeadingId = 0xAB00C,
  kOcDriveBoxId = 0xAB00D,
  kOcFolderBoxId = 0xAB00E,
  kOcDriveListId = 0xAB00F,
  kOcFolderListId = 0xAB010,
  kOcHelpBoxId = 0xAB011,
  kOcHelpIconId = 0xAB012,
  kOcHelpHeadingId = 0xAB013,
  kOcHelpTextId = 0xAB014,
  kOcExitBoxId = 0xAB015,
  kOcExitId = 0xAB016,
};
inline constexpr uint32_t kOcProfileViewOffset = 0x800;

extern ITEM_NODE* gOcProfileRoot;

// The setup service's member: EFI_LOAD_ERROR when no USB volume can be listed (after telling the
// user), else EFI_SUCCESS once the window has closed.
EFI_STATUS EFIAPI LaunchOcProfile(SETUP_PROFILE_CALLBACK callback);

void OpenOcProfile();
void BuildOcProfileWindow();
// Lists the current folder's folders and profiles; a folder that cannot be listed leaves the
// list as it was.
void ListOcProfileFolder();
// The lists' callbacks: a row index, kFillListRows or kListLeft.
EFI_STATUS SelectOcProfileDrive(ITEM_RECORD* record, INTN event);
EFI_STATUS LoadOcProfile(ITEM_RECORD* record, INTN event);
// The window's keys: F2 saves a profile, Ctrl+F2 the report, Esc asks to leave.
EFI_STATUS SaveOcProfile(ITEM_RECORD* record, INTN argument);
void ConfirmCloseOcProfile();
EFI_STATUS OnOcProfileExitButton(ITEM_RECORD* record, INTN argument);
