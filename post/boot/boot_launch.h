// The boot launch: every boot of the firmware (BootNext, the boot order, a hot key, a boot menu
// row, the removable-media default) goes through LaunchBootOption, which signals ReadyToBoot,
// reports status codes, runs the board's hooks, sets the image's load options and starts it, and
// leaves a console ready for the next option when the image returns.
#pragma once

#include "uefi/board_contract.h"
#include "uefi/device_path.h"

inline constexpr EFI_GUID AFTER_BOOT_ATTEMPT_EVENT = {
    0x8c12a959, 0x70bc, 0x4362, {0xb4, 0x37, 0xb8, 0x05, 0x14, 0xa1, 0x91, 0x6e}};
inline constexpr EFI_GUID BOOT_LIST_LAUNCH_MARKER = {
    0xc8ac3a9a, 0x3aea, 0x4526, {0xa2, 0xa3, 0xb5, 0x7e, 0x7f, 0x68, 0xc3, 0x7e}};
inline constexpr EFI_GUID kFirstOptionBootProtocolGuid = {
    0x30cb7768, 0xecde, 0x445a, {0xba, 0xac, 0x66, 0x54, 0x45, 0x09, 0x55, 0x22}};

inline constexpr uint32_t kReadyToBootProgressCode = 0x03051001;
inline constexpr uint32_t kBootOptionLoadErrorCode = 0x03051002;
inline constexpr uint32_t kBootOptionFailedCode = 0x03051003;

inline constexpr const CHAR16* kRemovableMediaBootPath = u"\\EFI\\BOOT\\BOOTX64.EFI";

// The platform's boot in boot flow 7.
struct FIRST_OPTION_BOOT_PROTOCOL {
  EFI_STATUS(EFIAPI* boot_first_option)();
};

// Handle of the last image whose load options were set.
extern EFI_HANDLE gStartedImage;

// Loads and starts the image of `path` with these load options. `report` enables the two error
// status codes.
EFI_STATUS LaunchBootOption(const EFI_DEVICE_PATH_PROTOCOL* path, const void* load_options,
                            uint32_t load_options_size, bool report);

// Boots option `number` with "BootCurrent" set for the launch; EFI_NOT_FOUND for no such option.
EFI_STATUS BootOptionByNumber(uint16_t number, const uint16_t* rest, UINTN count);

// Boots entry `entry` of the flattened boot list: EFI_NOT_FOUND without options,
// EFI_OUT_OF_RESOURCES past the list's end.
EFI_STATUS BootBootListEntry(UINTN entry);

// A file of the firmware volumes, tried on each volume until one starts.
EFI_STATUS BootFirmwareVolumeFile(const EFI_GUID& file);
// A file path tried on every file system until one starts.
EFI_STATUS BootFilePathOnAllVolumes(const CHAR16* file_path);

// The secure-boot box for EFI_SECURITY_VIOLATION; nothing for any other status.
void ShowSecureBootViolation(EFI_STATUS status);
// The same box for EFI_SECURITY_VIOLATION and EFI_ACCESS_DENIED, shown in POST state 5.
void ShowBootFailure(EFI_STATUS status);
