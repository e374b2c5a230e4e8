// The setup-variable slots with a fixed meaning: their records stand at these indices of every
// variable list, the setup data's and the rebuilt one alike.
#pragma once

#include "uefi/base.h"

inline constexpr UINTN kLanguageSlot = 1;      // "PlatformLang"
inline constexpr UINTN kTimeoutSlot = 2;       // the POST time-out
inline constexpr UINTN kUserDefaultsSlot = 3;  // the user-defaults image
inline constexpr UINTN kSetupFormListSlot = 4;
inline constexpr UINTN kPasswordSlot = 5;        // SETUP_PASSWORD_RECORD
inline constexpr UINTN kDriveSecuritySlot = 6;   // HDD security status
inline constexpr UINTN kBootOrderSlot = 7;       // "BootOrder"
inline constexpr UINTN kLegacyDevOrderSlot = 8;  // "LegacyDevOrder"
inline constexpr UINTN kBootDeleteListSlot = 9;  // choosing an option deletes that boot option
inline constexpr UINTN kSecondBootDeleteListSlot = 10;
inline constexpr UINTN kBootManagerSlot = 11;
inline constexpr UINTN kBootNowCountSlot = 12;
inline constexpr UINTN kBbsDeviceCountSlot = 15;  // devices of the BBS group shown
inline constexpr UINTN kDynamicPageCountSlot = 18;
inline constexpr UINTN kDriverOptionCountSlot = 22;
inline constexpr UINTN kDriverOrderSlot = 23;  // "DriverOrder"
inline constexpr UINTN kSecondDriverDeleteListSlot = 24;
inline constexpr UINTN kDriverDeleteListSlot = 25;  // choosing an option deletes that driver option

// The two password fields at the start of the password record, which no defaults ever change.
inline constexpr UINTN kPasswordFieldsBytes = 80;

// Slots whose writes are no user's change: they run no value-changed hook and leave the
// settings-changed flag alone.
bool IsChangeExemptSlot(UINTN slot);
