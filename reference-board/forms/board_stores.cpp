#include "reference-board/forms/board_stores.h"

#include "reference-board/forms/board_form_ids.h"
#include "reference-board/forms/board_variables.h"
#include "uefi/board_contract.h"
#include "uefi/global_variable.h"

namespace {

constexpr uint32_t kNonVolatile = 0x7;  // non-volatile, boot-service and run-time access
constexpr uint32_t kNonVolatileBootOnly = 0x3;
constexpr uint32_t kScratch = 0x2;  // boot-service access only: never kept across a start
constexpr uint16_t kSizeAsStored = 0;
constexpr uint16_t kLanguageCodeBytes = 6;  // "en-US" and its terminator
constexpr uint16_t kTimeoutBytes = 2;
constexpr uint16_t kPasswordRecordBytes = 81;
constexpr uint16_t kSystemAccessBytes = 1;
constexpr uint16_t kListBytes = 2;  // the entry count

constexpr EFI_GUID kSetupStateGuid = {
    0x6E9A738A, 0x0E1F, 0x4173, {0x87, 0x53, 0xF8, 0x54, 0xFF, 0x80, 0x8B, 0xBE}};
constexpr EFI_GUID kPasswordGuid = {
    0xC811FA38, 0x42C8, 0x4579, {0xA9, 0xBB, 0x60, 0xE9, 0x4E, 0xDD, 0xFB, 0x34}};
constexpr EFI_GUID kLanguageListGuid = {
    0x2EF33934, 0x724F, 0x404C, {0x98, 0xBE, 0xF8, 0xAB, 0xDB, 0x70, 0x5B, 0x46}};
// The drives' security state, which setup keeps: its first field is the number of drives, so it
// also counts the Drive Security page's rows.
constexpr uint16_t kDriveSecurityBytes = 144;
constexpr EFI_GUID kDriverPageListGuid = {
    0x303DC81D, 0x7EF2, 0x4CDE, {0x9A, 0x44, 0x4D, 0x00, 0xE6, 0xE3, 0x99, 0x32}};
constexpr EFI_GUID kDriverHealthListGuid = {
    0x8D92595C, 0x7BED, 0x4C05, {0xAB, 0xFB, 0xA0, 0x6C, 0xD3, 0x17, 0xD7, 0x87}};
constexpr EFI_GUID kControllerHealthListGuid = {
    0x3237333F, 0x7D2C, 0x474E, {0xBD, 0x00, 0xED, 0x82, 0xE3, 0x84, 0x18, 0xEF}};
constexpr EFI_GUID kExitActionGuid = {
    0x00730994, 0xB0B0, 0x422E, {0x8F, 0xFA, 0x4A, 0x3E, 0x65, 0x7F, 0x91, 0xAA}};

}  // namespace

void DeclareBoardStores(IfrPackageBuilder& forms) {
  forms.VarStoreEfi(kSetupVariableGuid, kSetupStore, kNonVolatile, sizeof(BOARD_SETUP), "Setup")
      .VarStoreEfi(kGlobalVariableGuid, kLanguageStore, kNonVolatile, kLanguageCodeBytes,
                   "PlatformLang")
      .VarStoreEfi(kSetupStateGuid, kTimeoutStore, kNonVolatile, kTimeoutBytes, "SetupTimeout")
      .VarStoreEfi(kPasswordGuid, kPasswordStore, kNonVolatileBootOnly, kPasswordRecordBytes,
                   "OkaZubSetup")
      .VarStoreEfi(kGlobalVariableGuid, kBootOrderStore, kNonVolatile, kSizeAsStored, "BootOrder")
      .VarStoreEfi(kGlobalVariableGuid, kDriverOrderStore, kNonVolatile, kSizeAsStored,
                   "DriverOrder")
      .VarStoreEfi(kSystemAccessVariableGuid, kSystemAccessStore, kScratch, kSystemAccessBytes,
                   "SystemAccess")
      .VarStoreEfi(kSetupVariableGuid, kFanStore, kNonVolatile, sizeof(BOARD_FAN_SETTINGS), "ZFan")
      .VarStoreEfi(kSetupVariableGuid, kFanCurveStore, kNonVolatile, sizeof(BOARD_FAN_CURVES),
                   "ZFanConfig")
      .VarStoreEfi(kOcmrSettingsGuid, kOcmrStore, kNonVolatile, sizeof(BOARD_OCMR_SETTINGS),
                   "VARSTORE_OCMR_SETTINGS_NAME")
      .VarStoreEfi(kSetupStateGuid, kSetupFormListStore, kScratch, kListBytes, "SetupFormList")
      .VarStoreEfi(kBootManagerVariableGuid, kBootListStore, kScratch, kListBytes, "BootManager")
      .VarStoreEfi(kBootNowCountVariableGuid, kBootNowStore, kScratch, kListBytes, "BootNowCount")
      .VarStoreEfi(kDriverManagerVariableGuid, kDriverListStore, kScratch, kListBytes,
                   "DriverManager")
      .VarStoreEfi(kLanguageListGuid, kLanguageListStore, kScratch, kListBytes, "PlatformLangCodes")
      .VarStoreEfi(kDriveSecurityVariableGuid, kDriveSecurityStore, kScratch, kDriveSecurityBytes,
                   "IDESecDev")
      .VarStoreEfi(kDriverPageListGuid, kDriverPageListStore, kScratch, kListBytes, "DriverPages")
      .VarStoreEfi(kDriverHealthListGuid, kDriverHealthListStore, kScratch, kListBytes,
                   "DriverHealth")
      .VarStoreEfi(kControllerHealthListGuid, kControllerHealthListStore, kScratch, kListBytes,
                   "DriverHealthEntry")
      .VarStoreEfi(kExitActionGuid, kExitActionStore, kScratch, kListBytes, "ExitActions")
      .VarStoreEfi(kShellFileGuid, kShellStore, kScratch, kListBytes, "ShellFile");
}
