// What the product and a board agree on by name: the board's setup form set, the variables that
// both of them read or write, the firmware-volume files that the product reads, and the bytes of
// the board's "Setup" variable that the product reads itself. docs/porting.md lists them for a
// board maker; each value is written here once.
#pragma once

#include <cstdint>

#include "uefi/base.h"

// The board's setup form set: its pages are the setup's tabs. POST also keeps the variables
// "SecureBootSetup" and "SecureVarPresent" under this GUID.
inline constexpr EFI_GUID kSetupFormSetGuid = {
    0x7B59104A, 0xC00D, 0x4158, {0x87, 0xFF, 0xF0, 0x4D, 0x63, 0x96, 0xA9, 0x15}};

// "Setup": the board's settings, in the board's layout but for the bytes below.
inline constexpr EFI_GUID kSetupVariableGuid = {
    0xEC87D643, 0xEBA4, 0x4BB5, {0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9}};
inline constexpr UINTN kSetupVariableSize = 455;
// The bytes of "Setup" that the product reads or writes itself.
inline constexpr UINTN kSetupTpmExpectedOffset = 40;       // non-zero: a TPM is expected to answer
inline constexpr UINTN kSetupPortLinesHiddenOffset = 245;  // 1 hides the QX page's port lines
inline constexpr UINTN kSetupCsmRequestOffset = 422;  // loaded defaults: non-zero is their CSM mode
inline constexpr UINTN kSetupCsmModeOffset = 423;     // 1 CSM on (legacy region cleared), 2 off
inline constexpr UINTN kSetupCsmDefaultsOffset = 428;  // the CSM's settings, five bytes
inline constexpr UINTN kSetupCsmDefaultsCount = 5;
inline constexpr UINTN kSetupStartInQxOffset = 436;         // non-zero: setup opens on the QX page
inline constexpr UINTN kSetupTuningProfileOffset = 437;     // the QX page's tuning profile
inline constexpr UINTN kSetupTabSlidesOffOffset = 438;      // 0 slides the pages in on a tab change
inline constexpr UINTN kSetupBootMenuDisabledOffset = 441;  // 1: F8 opens no boot menu
inline constexpr UINTN kSetupBrandImageOffOffset = 453;     // non-zero drops the brand image

// The board's variables that the product also reads or writes, by their names.
// "BootManager" and "DisabledDevs".
inline constexpr EFI_GUID kBootManagerVariableGuid = {
    0xB4909CF3, 0x7B93, 0x4751, {0x9B, 0xD8, 0x5B, 0xA8, 0x22, 0x0B, 0x9B, 0xB2}};
// "DriverManager".
inline constexpr EFI_GUID kDriverManagerVariableGuid = {
    0xC0B4FB05, 0x15E5, 0x4588, {0x9F, 0xE9, 0xB3, 0xD3, 0x9C, 0x06, 0x77, 0x15}};
// "BootNowCount".
inline constexpr EFI_GUID kBootNowCountVariableGuid = {
    0x052E6EB0, 0xF240, 0x42C5, {0x83, 0x09, 0x45, 0x87, 0x45, 0x45, 0xC6, 0xB4}};
// "SystemAccess".
inline constexpr EFI_GUID kSystemAccessVariableGuid = {
    0xE770BB69, 0xBCB4, 0x4D04, {0x9E, 0x97, 0x23, 0xFF, 0x94, 0x56, 0xFE, 0xAC}};
// "IDESecDev".
inline constexpr EFI_GUID kDriveSecurityVariableGuid = {
    0x3DD0DE67, 0x02D7, 0x4129, {0x91, 0x4A, 0x9F, 0x37, 0x7C, 0xC3, 0x4B, 0x0D}};
// The defaults images, "StdDefaults" and "MfgDefaults".
inline constexpr EFI_GUID kDefaultsImageGuid = {
    0x4599D26F, 0x1A11, 0x49B8, {0xB9, 0x1F, 0x85, 0x87, 0x45, 0xCF, 0xF8, 0x24}};
// The memory-tuning variable.
inline constexpr EFI_GUID kOcmrSettingsGuid = {
    0xC05FBA7D, 0x7A92, 0x49E0, {0xBC, 0xEE, 0x23, 0x3B, 0x14, 0xDC, 0xA8, 0x03}};
// "NetworkStackVar".
inline constexpr EFI_GUID kNetworkStackVariableGuid = {
    0xD1405D16, 0x7AFC, 0x4695, {0xBB, 0x12, 0x41, 0x45, 0x9D, 0x36, 0x95, 0xA2}};

// Firmware-volume files that the product reads.
// The built-in shell; its GUID also keys the Tool page's shell row.
inline constexpr EFI_GUID kShellFileGuid = {
    0xC57AD6B7, 0x0515, 0x40A8, {0x9D, 0x21, 0x55, 0x16, 0x52, 0x85, 0x4E, 0x37}};
// The POST logo.
inline constexpr EFI_GUID kDefaultLogoFileGuid = {
    0x7BB28B99, 0x61BB, 0x11D5, {0x9A, 0x5D, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};
// The graphical setup's pictures, asked for by image id.
inline constexpr EFI_GUID kFrontEndImageSetGuid = {
    0xCC5840D2, 0xD8EA, 0x459E, {0xBA, 0xF4, 0x34, 0x9A, 0xC7, 0x10, 0xEB, 0xBE}};
// The three font files, in load order.
inline constexpr EFI_GUID kFontFileGuids[] = {
    {0x10131007, 0x9EDD, 0x469F, {0xA0, 0x7A, 0x6D, 0x87, 0x5C, 0x1F, 0xF8, 0x5F}},
    {0x5C617E2E, 0xB148, 0x41C2, {0xA6, 0xBA, 0x88, 0x6B, 0xC6, 0xA0, 0x94, 0x20}},
    {0xF1D5B606, 0xABF8, 0x4DD1, {0x93, 0xF3, 0x16, 0x5E, 0xFB, 0x07, 0xC8, 0xA1}},
};

// Announced by POST before it starts a boot image: a null interface installed on a new handle.
inline constexpr EFI_GUID BEFORE_IMAGE_START_EVENT = {
    0x3677770F, 0xEFB2, 0x43B2, {0xB8, 0xAE, 0xB3, 0x02, 0xE9, 0x60, 0x48, 0x82}};
