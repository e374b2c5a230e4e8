// The board's behaviour on the hook points: the POST status protocol for other drivers, the
// conditional boot password check, the boot-menu marker, the legacy clean-up and retry, the
// platform's notifications around an EFI boot, the copy of the firmware tables' entry points into
// the legacy region, the operating system's own boot manager on a fixed disk, the CSM defaults
// fix-up, the save counter, the console-input event and the drive and CMOS clean-up before a
// reset. Each runs with no arguments, in the hook table's row order; a missing platform protocol
// makes its function do nothing.
#pragma once

#include <cstdint>

#include "post/flow/boot_flow_table.h"
#include "uefi/base.h"
#include "uefi/board_contract.h"
#include "uefi/board_protocols.h"

inline constexpr EFI_GUID CONSOLE_INPUT_READY_EVENT = {
    0x1bb13967, 0x8b24, 0x411b, {0x98, 0x28, 0x18, 0xd2, 0x85, 0xa9, 0xcc, 0x4d}};
inline constexpr EFI_GUID kBbsPopupGuid = {
    0xb540a530, 0x6978, 0x4da7, {0x91, 0xcb, 0x72, 0x07, 0xd7, 0x64, 0xd2, 0x62}};
inline constexpr uint32_t kBbsPopupCalledValue = 0x55AA55AA;
inline constexpr EFI_GUID kCheckUserPasswordGuid = {
    0xef08280a, 0xbc68, 0x491b, {0xab, 0x3b, 0x59, 0x25, 0x62, 0xda, 0xe5, 0x83}};
inline constexpr EFI_GUID kUpdateCountGuid = {
    0x81c76078, 0xbfde, 0x4368, {0x97, 0x90, 0x57, 0x09, 0x14, 0xc0, 0x1a, 0x65}};

// The part of "Setup" that the CSM functions need, and the values of its mode byte.
inline constexpr UINTN kSetupCsmBytes = kSetupCsmDefaultsOffset + kSetupCsmDefaultsCount;
inline constexpr uint8_t kCsmEnabled = 1;
inline constexpr uint8_t kCsmDisabled = 2;

// The CMOS byte whose bit 1 asks the board's early code for a special boot.
inline constexpr uint8_t kCmosBootFlagIndex = 0x84;
inline constexpr uint8_t kCmosBootFlagBit = 0x02;

// HOOK_DRIVER_ENTRY.
void InstallPostStatusProtocol();
// Takes the protocol back when the driver's start fails after it was installed.
void UninstallPostStatusProtocol();
// HOOK_CHECK_BOOT_PASSWORD: the boot password check unless the platform's policy waives it.
uint8_t CheckUserPasswordHook();
// HOOK_BEFORE_SETUP_ENTRY.
void CallOsBootManagerCheck();
// HOOK_CHECK_POST_KEY.
void NotifyKeyCheckProtocol();
// HOOK_BEFORE_LEGACY_BOOT.
void ClearLegacyRegionArea();
// HOOK_AFTER_LEGACY_BOOT.
void DeleteLastBoot();
void RetryLegacyGroupBoot();
// HOOK_BEFORE_EFI_BOOT.
EFI_STATUS CopyLegacyAcpiSmbiosEntries();
void NotifyPlatformBeforeStart();
void FindOsBootManagerFile();
// HOOK_AFTER_EFI_BOOT.
void NotifyPlatformAfterStart();
// HOOK_AFTER_SAVE_CHANGES.
void IncrementUpdateCount();
// HOOK_BOOT_MENU_SELECTION.
void BootChosenEntryHook();
// HOOK_BEFORE_SYSTEM_RESET.
void ClearCmosBootFlag();
void DisableDriveSettingsPreservation();
// HOOK_DRAW_POST_LOGO and HOOK_AFTER_POST_SCREEN_RESET.
void SignalConsoleInputReady();
// HOOK_SETUP_ENTERED.
void ForceCsmWithoutVideo();

// Opens (true) or closes the legacy region E0000-FFFFF for writing through the fixed-range
// memory-type registers. Does nothing on a processor without them.
void SetLegacyRegionAccess(bool open);
// The notify function that ForceCsmWithoutVideo arms on the save: fixes the CSM bytes of the
// cached "Setup" once.
void EFIAPI FixUpSetupDefaults(EFI_EVENT event, void* context);

// Where the copy of the ACPI root pointer lies in the legacy region; address 0 before the first
// EFI boot attempt.
struct LEGACY_REGION_PLACE;
extern LEGACY_REGION_PLACE gLegacyRsdpCopy;
// The CSM byte at setup entry, and whether "ForceCsmEnable" existed then.
extern uint8_t gCsmModeAtEntry;
extern bool gForceCsmPresent;
