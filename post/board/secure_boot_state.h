// The state that the secure-boot and TPM pages show and that lives outside the setup variables:
// which key databases exist and whether they hold the factory defaults, the secure-boot mode
// variables, and the TPM's presence and settings. It is gathered after defaults are loaded or
// changes discarded.
#pragma once

#include <cstdint>

#include "uefi/base.h"
#include "uefi/board_contract.h"
#include "uefi/board_protocols.h"
#include "uefi/global_variable.h"

inline constexpr EFI_GUID kPcrBitmapGuid = {
    0x70fff0ff, 0xa543, 0x45b9, {0x8b, 0xe3, 0x1b, 0xdb, 0x90, 0x41, 0x20, 0x80}};

// One state byte per key database, in the order dbx, dbt, dbr, db, KEK, PK.
inline constexpr UINTN kKeyDatabaseCount = 6;
enum KEY_DATABASE_STATE : uint8_t {
  kKeyDatabaseAbsent = 0,
  kKeyDatabasePresent = 1,
  kKeyDatabaseDefault = 2,
  kKeyDatabaseDefaultAndMore = 3,
  kKeyDatabaseBuiltInCertificate = 4,
};

// The board's two certificates that the secure-boot page tells apart: their SHA-256 digests, a
// build setting.
inline constexpr UINTN kBuiltInCertificateCount = 2;
extern const uint8_t gBuiltInCertificateDigests[kBuiltInCertificateCount][kSha256DigestSize];

// Where the TPM's register window answers; 0xFF when no TPM is there.
inline constexpr uintptr_t kTpmRegisterWindow = 0xFED40000;

// HOOK_AFTER_LOAD_DEFAULTS and HOOK_AFTER_DISCARD_CHANGES: writes "SecureVarPresent" and
// publishes it with the mode variables. A malformed database stops it before anything is written.
void RefreshSecureBootState();
// Copies "SecureVarPresent" and the five mode variables into the form browser's copies.
void PublishSecureVarPresence();
// HOOK_AFTER_LOAD_DEFAULTS: the TPM's state into setup variable slot 0.
void RefreshTpmState();
