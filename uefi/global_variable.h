// The variables the UEFI standard defines: the global variable GUID with the names under it, the
// image security database and certificate GUIDs of secure boot with the signature list layout,
// load option attributes, boot key options and the OS indication bits.
#pragma once

#include <cstddef>

#include "uefi/base.h"

inline constexpr EFI_GUID kGlobalVariableGuid = {
    0x8be4df61, 0x93ca, 0x11d2, {0xaa, 0x0d, 0x00, 0xe0, 0x98, 0x03, 0x2b, 0x8c}};
// "db", "dbx" and "dbt" live under this GUID; "PK" and "KEK" under the global one.
inline constexpr EFI_GUID kImageSecurityDatabaseGuid = {
    0xd719b2cb, 0x3d3a, 0x4596, {0xa3, 0xbc, 0xda, 0xd0, 0x0e, 0x67, 0x65, 0x6f}};

inline constexpr EFI_GUID kCertSha256Guid = {
    0xc1c41626, 0x504c, 0x4092, {0xac, 0xa9, 0x41, 0xf9, 0x36, 0x93, 0x43, 0x28}};
inline constexpr EFI_GUID kCertRsa2048Guid = {
    0x3c5766e8, 0x269c, 0x4e34, {0xaa, 0x14, 0xed, 0x77, 0x6e, 0x85, 0xb3, 0xb6}};
inline constexpr EFI_GUID kCertSha1Guid = {
    0x826ca512, 0xcf10, 0x4ac9, {0xb1, 0x87, 0xbe, 0x01, 0x49, 0x66, 0x31, 0xbd}};
inline constexpr EFI_GUID kCertX509Guid = {
    0xa5c059a1, 0x94e4, 0x4aa7, {0x87, 0xb5, 0xab, 0x15, 0x5c, 0x2b, 0xf0, 0x72}};
inline constexpr EFI_GUID kCertTypePkcs7Guid = {
    0x4aafd29d, 0x68df, 0x49ee, {0x8a, 0xa9, 0x34, 0x7d, 0x37, 0x56, 0x65, 0xa7}};

inline constexpr const CHAR16* kBootOrderVariable = u"BootOrder";
inline constexpr const CHAR16* kBootNextVariable = u"BootNext";
inline constexpr const CHAR16* kBootCurrentVariable = u"BootCurrent";
inline constexpr const CHAR16* kDriverOrderVariable = u"DriverOrder";
inline constexpr const CHAR16* kBootOptionSupportVariable = u"BootOptionSupport";
inline constexpr const CHAR16* kTimeoutVariable = u"Timeout";
inline constexpr const CHAR16* kPlatformLangVariable = u"PlatformLang";
inline constexpr const CHAR16* kPlatformLangCodesVariable = u"PlatformLangCodes";
inline constexpr const CHAR16* kOsIndicationsVariable = u"OsIndications";
inline constexpr const CHAR16* kOsIndicationsSupportedVariable = u"OsIndicationsSupported";
inline constexpr const CHAR16* kConInVariable = u"ConIn";
inline constexpr const CHAR16* kConOutVariable = u"ConOut";
inline constexpr const CHAR16* kSecureBootVariable = u"SecureBoot";
inline constexpr const CHAR16* kSetupModeVariable = u"SetupMode";
inline constexpr const CHAR16* kPlatformKeyVariable = u"PK";
inline constexpr const CHAR16* kKeyExchangeKeyVariable = u"KEK";
inline constexpr const CHAR16* kSignatureDatabaseVariable = u"db";
inline constexpr const CHAR16* kForbiddenSignatureDatabaseVariable = u"dbx";

// Load options (Boot####, Driver####): attributes, then the path size, description, path and
// optional data, all byte-aligned.
inline constexpr uint32_t LOAD_OPTION_ACTIVE = 0x00000001;
inline constexpr uint32_t LOAD_OPTION_FORCE_RECONNECT = 0x00000002;
inline constexpr uint32_t LOAD_OPTION_HIDDEN = 0x00000008;
inline constexpr uint32_t LOAD_OPTION_CATEGORY = 0x00001F00;
inline constexpr uint32_t LOAD_OPTION_CATEGORY_BOOT = 0x00000000;
inline constexpr uint32_t LOAD_OPTION_CATEGORY_APP = 0x00000100;

// "BootOptionSupport" bits.
inline constexpr uint32_t EFI_BOOT_OPTION_SUPPORT_KEY = 0x00000001;
inline constexpr uint32_t EFI_BOOT_OPTION_SUPPORT_APP = 0x00000002;
inline constexpr uint32_t EFI_BOOT_OPTION_SUPPORT_SYSPREP = 0x00000010;
inline constexpr uint32_t EFI_BOOT_OPTION_SUPPORT_COUNT = 0x00000300;

// "OsIndications" and "OsIndicationsSupported" bits.
inline constexpr uint64_t EFI_OS_INDICATIONS_BOOT_TO_FW_UI = 0x0000000000000001;
inline constexpr uint64_t EFI_OS_INDICATIONS_TIMESTAMP_REVOCATION = 0x0000000000000002;
inline constexpr uint64_t EFI_OS_INDICATIONS_FILE_CAPSULE_DELIVERY_SUPPORTED = 0x0000000000000004;
inline constexpr uint64_t EFI_OS_INDICATIONS_FMP_CAPSULE_SUPPORTED = 0x0000000000000008;
inline constexpr uint64_t EFI_OS_INDICATIONS_CAPSULE_RESULT_VAR_SUPPORTED = 0x0000000000000010;
inline constexpr uint64_t EFI_OS_INDICATIONS_START_OS_RECOVERY = 0x0000000000000020;
inline constexpr uint64_t EFI_OS_INDICATIONS_START_PLATFORM_RECOVERY = 0x0000000000000040;

// A Key#### option: the key data word, the CRC-32 of the Boot#### it starts and its number,
// followed by up to three EFI_INPUT_KEY records.
inline constexpr uint32_t kBootKeyRevisionMask = 0x000000FF;
inline constexpr uint32_t kBootKeyShiftPressed = 0x00000100;
inline constexpr uint32_t kBootKeyControlPressed = 0x00000200;
inline constexpr uint32_t kBootKeyAltPressed = 0x00000400;
inline constexpr uint32_t kBootKeyLogoPressed = 0x00000800;
inline constexpr uint32_t kBootKeyMenuPressed = 0x00001000;
inline constexpr uint32_t kBootKeySysReqPressed = 0x00002000;
inline constexpr uint32_t kBootKeyInputKeyCountShift = 30;
inline constexpr uint32_t kBootKeyInputKeyCountMask = 0xC0000000;

#pragma pack(push, 1)
struct EFI_KEY_OPTION {
  uint32_t key_data;
  uint32_t boot_option_crc;
  uint16_t boot_option;
};
#pragma pack(pop)
static_assert(sizeof(EFI_KEY_OPTION) == 10);

// A signature list of "db", "dbx", "KEK" or "PK": this header, `signature_header_size` bytes of
// type-specific header, then signatures of `signature_size` bytes each (owner GUID, then data).
struct EFI_SIGNATURE_LIST {
  EFI_GUID signature_type;
  uint32_t signature_list_size;
  uint32_t signature_header_size;
  uint32_t signature_size;
};
static_assert(sizeof(EFI_SIGNATURE_LIST) == 28);
static_assert(offsetof(EFI_SIGNATURE_LIST, signature_size) == 24);

struct EFI_SIGNATURE_DATA {
  EFI_GUID signature_owner;
};
static_assert(sizeof(EFI_SIGNATURE_DATA) == 16);
inline constexpr size_t kSignatureDataOffset = sizeof(EFI_SIGNATURE_DATA);
