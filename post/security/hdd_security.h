// HDD security: the drives' password state, which must be frozen before an operating system
// runs, and the status record that the HDD security setup page shows.
#pragma once

#include "browser/engine/submenu_action_services.h"
#include "uefi/hdd_security.h"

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

// The drive that the HDD security page shows, set by each status read.
extern UINTN gHddSecurityIndex;

// The security protocol of drive `index`, in the order the firmware lists them; null past the
// last drive.
HDD_SECURITY_PROTOCOL* GetHddSecurityInterface(UINTN index);

// Tries `password` (upper-cased in place, its low bytes as ASCII) on the drive shown: its user
// password, else its master password. EFI_ACCESS_DENIED when the drive refuses it.
EFI_STATUS UnlockHddWithPassword(CHAR16* password, bool user);

// Freezes the security state of every password-protected drive, once per boot.
void FreezeHddSecurityDevices();
