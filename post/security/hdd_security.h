// Drive security: drives with a password feature, reached through the storage driver's
// HDD_SECURITY_PROTOCOL, one per drive. POST asks for the password of every locked drive and
// reconnects the drives once they are unlocked; the setup page shows one drive's state in
// "IDESecDev" and carries out its unlock, set and clear requests; every drive's security state is
// frozen before an operating system runs.
#pragma once

#include <cstddef>

#include "browser/engine/setup_data_records.h"
#include "uefi/board_contract.h"
#include "uefi/hdd_security.h"
#include "uefi/hii_package.h"

inline constexpr EFI_GUID HDD_SECURITY_HANDLED_PROTOCOL = {
    0x1fd29be6, 0x70d0, 0x42a4, {0xa6, 0xe7, 0xe5, 0xd1, 0x0e, 0x6a, 0xc3, 0x76}};
inline constexpr EFI_GUID HDD_UNLOCK_COMPLETE_PROTOCOL = {
    0x6de538e4, 0xe391, 0x4881, {0x80, 0x6c, 0xc8, 0xf9, 0x66, 0xfb, 0xee, 0x35}};
inline constexpr EFI_GUID HDD_PROMPT_START_EVENT = {
    0x8e8d584a, 0x6e32, 0x44bf, {0xb9, 0x6e, 0x1d, 0x27, 0x07, 0xc4, 0xeb, 0x5c}};
inline constexpr EFI_GUID HDD_PROMPT_END_EVENT = {
    0xe22af903, 0xfd6f, 0x4d22, {0x94, 0xce, 0xf8, 0x49, 0xc6, 0x14, 0xc3, 0x45}};
inline constexpr CHAR16 kDriveSecurityVariableName[] = u"IDESecDev";
inline constexpr UINTN kDriveSecurityVariableSize = 144;

// The drive password's form: at most 32 ASCII characters, NUL-padded to 33 bytes.
inline constexpr UINTN kHddPasswordCharacters = 32;
inline constexpr UINTN kHddPasswordBytes = kHddPasswordCharacters + 1;
inline constexpr uint32_t kHddErrorCodeType = 0x80000002;
inline constexpr uint32_t kHddLockedErrorCode = 0x03051004;

// The bus types of the storage driver's device record.
inline constexpr uint32_t kHddBusIde = 0;
inline constexpr uint32_t kHddBusAhci = 1;
inline constexpr uint32_t kHddBusNvme = 2;

// One drive; the layout is shared with the protocol's owner, which finds the array through the
// two pointers this system writes into its interface.
struct HDD_SECURITY_DEVICE {
  HDD_SECURITY_PROTOCOL* security;
  EFI_HII_HANDLE hii_handle;
  uint16_t model_token;
  uint16_t display_token;
  uint8_t locked;
  uint8_t master_used;
  uint8_t prompted;
  uint8_t last_password[kHddPasswordBytes];
  EFI_HANDLE handle;
};
static_assert(sizeof(HDD_SECURITY_DEVICE) == 64);
static_assert(offsetof(HDD_SECURITY_DEVICE, model_token) == 16);
static_assert(offsetof(HDD_SECURITY_DEVICE, locked) == 20);
static_assert(offsetof(HDD_SECURITY_DEVICE, last_password) == 23);
static_assert(offsetof(HDD_SECURITY_DEVICE, handle) == 56);

// The head of the drive-security variable ("IDESecDev", setup slot 6): 16-bit fields; the rest
// belongs to the page's form.
struct HDD_SECURITY_STATUS_RECORD {
  uint16_t drive_count;
  uint16_t supported;
  uint16_t enabled;
  uint16_t locked;
  uint16_t frozen;
  uint16_t master_flag;     // password flag bit 17
  uint16_t user_flag;       // password flag bit 16
  uint16_t password_state;  // locked, unlocked with the master password, or bit 17 clear
};
static_assert(sizeof(HDD_SECURITY_STATUS_RECORD) == 16);
static_assert(offsetof(HDD_SECURITY_STATUS_RECORD, supported) == 2);
static_assert(offsetof(HDD_SECURITY_STATUS_RECORD, master_flag) == 10);
static_assert(offsetof(HDD_SECURITY_STATUS_RECORD, user_flag) == 12);
static_assert(offsetof(HDD_SECURITY_STATUS_RECORD, password_state) == 14);

extern HDD_SECURITY_DEVICE* gHddSecurityDevices;
extern UINTN gHddSecurityDeviceCount;
extern bool gHddSecurityFrozen;
// The drive that the HDD security page shows, set by each status read.
extern UINTN gHddSecurityIndex;

// HOOK_CHECK_BOOT_PASSWORD: watches for drives with a security feature and asks at POST for the
// password of each locked one. The result's low byte is 0: it never counts as a boot prompt.
uint8_t WatchHddSecurity();
void EFIAPI OnHddSecurityArrived(EFI_EVENT event, void* context);

// EFI_SUCCESS for a question of the drive shown on the drive-security page that may take a
// password now; with `mode` 1 the password is also tried on the drive. EFI_UNSUPPORTED
// otherwise, EFI_NOT_FOUND without the drive-security variable.
EFI_STATUS SubmitHddPasswordControl(const CONTROL_RECORD* control, const CHAR16* password,
                                    uint8_t mode);
// The new-password step of a drive password question: EFI_UNSUPPORTED for a question outside the
// drive-security variable (the caller then stores the text itself); for a drive question
// EFI_SUCCESS when the drive took the password, EFI_DEVICE_ERROR (reported) when it did not.
EFI_STATUS ChangeHddPasswordControl(const CONTROL_RECORD* control, CHAR16* password);
// Reads the security state of the drive shown again into the drive-security variable.
void RefreshHddSecurityStatus();
// Fills "IDESecDev" with the state of drive `index`; the drive's display-name token, 0 without
// such a drive.
uint16_t LoadHddSecuritySetupState(UINTN index);
// Fills the security status record (the value of the drive-security slot, `size` bytes) with the
// state of drive `index`.
void ReadHddSecurityStatus(uint8_t* record, UINTN size, UINTN index);
// Lists the drives again when their handles changed; the number of drives.
UINTN EnumerateHddSecurityDevices();
// The record of drive `index`, or null.
HDD_SECURITY_DEVICE* GetHddSecurityDevice(UINTN index);
// The drive's model name, trimmed, as a new string; null when the record holds none.
CHAR16* GetHddModelName(const HDD_SECURITY_PROTOCOL* security);
// A string in every language of the driver's own package; its token, 0 on failure.
EFI_STRING_ID AddStringToOwnPackage(const CHAR16* text);

// Asks for the password of every locked drive not asked yet, unless the drives are frozen.
// Signals a named event: a null interface installed on a new handle and removed at once.
void SignalMarkerProtocol(const EFI_GUID& marker);

void RunHddPostCheck();
void PromptHddPasswordAtPost(uint16_t title_token, HDD_SECURITY_DEVICE* device);

// Tries `password` (upper-cased in place, at most 32 characters) as the drive's user or master
// password. EFI_ACCESS_DENIED when the drive refuses it.
EFI_STATUS UnlockHddWithPassword(CHAR16* password, HDD_SECURITY_DEVICE* device, bool user);
// Sets the password of drive `index`, or clears it for an empty one; 1 done, 0 not.
uint8_t SetHddPassword(UINTN index, CHAR16* password, bool user);

// Freezes the security state of every password-protected drive, once per boot, and wipes the
// passwords kept since the unlock. A locked drive whose prompt still waits is asked first; above
// TPL_APPLICATION, where no key can be read, nothing is frozen until a later call.
void FreezeHddSecurityDevices();

// Adds `text` to `package` in every language of its list: a new string in the first, the same
// token set in the others. The token, 0 when the first language failed.
EFI_STRING_ID AddStringAllLanguages(EFI_HII_HANDLE package, const CHAR16* text);
