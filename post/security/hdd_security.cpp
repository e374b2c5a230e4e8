#include "post/security/hdd_security.h"

#include <cstring>

#include "browser/engine/ifr_accessors.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/secret_buffer.h"
#include "browser/variables/drive_security.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_cache.h"

UINTN gHddSecurityIndex = 0;

namespace {

bool gHddSecurityFrozen = false;

// The drive password's form: at most 32 ASCII characters and a terminator.
constexpr UINTN kHddPasswordBytes = 33;
// The master password's question stands at this offset of the drive-security variable.
constexpr uint16_t kMasterPasswordOffset = 16;
constexpr uint16_t kUserPasswordType = 0;
constexpr uint16_t kMasterPasswordType = 1;

// A copy of the drive-security variable of the working cache, with its status record read out;
// null without one.
PoolPtr<uint8_t> CachedStatusRecord(UINTN* size, HDD_SECURITY_STATUS_RECORD* status) {
  PoolPtr<uint8_t> cached(GetCachedVariable(kDriveSecuritySlot, size));
  if (cached == nullptr || *size < sizeof(HDD_SECURITY_STATUS_RECORD)) return nullptr;
  std::memcpy(status, cached.get(), sizeof(*status));
  return cached;
}

}  // namespace

EFI_STATUS UnlockHddWithPassword(CHAR16* password, bool user) {
  HDD_SECURITY_PROTOCOL* drive = GetHddSecurityInterface(gHddSecurityIndex);
  if (drive == nullptr || password == nullptr) return EFI_ACCESS_DENIED;
  SecretBuffer ascii;
  if (!ascii.Allocate(kHddPasswordBytes)) return EFI_OUT_OF_RESOURCES;
  for (UINTN i = 0; i < kHddPasswordBytes && password[i] != 0; ++i) {
    if (password[i] >= u'a' && password[i] <= u'z') password[i] = password[i] - u'a' + u'A';
    ascii.Data()[i] = static_cast<uint8_t>(password[i] & 0xFF);
  }
  const uint16_t type = user ? kUserPasswordType : kMasterPasswordType;
  return EFI_ERROR(drive->unlock(drive, type, ascii.Data())) ? EFI_ACCESS_DENIED : EFI_SUCCESS;
}

EFI_STATUS SubmitHddPasswordControl(const CONTROL_RECORD* control, const CHAR16* password,
                                    uint8_t mode) {
  if (control == nullptr) return EFI_INVALID_PARAMETER;
  UINTN size = 0;
  HDD_SECURITY_STATUS_RECORD status = {};
  if (CachedStatusRecord(&size, &status) == nullptr) return EFI_NOT_FOUND;
  if (status.enabled == 0) return EFI_UNSUPPORTED;
  const bool user = GetVariableOffset(control) == kMasterPasswordOffset;
  if (!user && status.user_flag == 0) return EFI_UNSUPPORTED;
  if (mode != 1) return EFI_SUCCESS;
  SecretBuffer typed;
  if (password == nullptr || !typed.Allocate(kHddPasswordBytes * sizeof(CHAR16))) {
    return EFI_UNSUPPORTED;
  }
  for (UINTN i = 0; i + 1 < kHddPasswordBytes && password[i] != 0; ++i)
    typed.Text()[i] = password[i];
  return EFI_ERROR(UnlockHddWithPassword(typed.Text(), user)) ? EFI_UNSUPPORTED : EFI_SUCCESS;
}

void RefreshHddSecurityStatus() {
  UINTN size = 0;
  HDD_SECURITY_STATUS_RECORD status = {};
  const PoolPtr<uint8_t> copy = CachedStatusRecord(&size, &status);
  if (copy == nullptr) return;
  ReadHddSecurityStatus(copy.get(), size, gHddSecurityIndex);
  SetSetupValue(kDriveSecuritySlot, 0, size, copy.get());
}

HDD_SECURITY_PROTOCOL* GetHddSecurityInterface(UINTN index) {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBootServices->locate_handle_buffer(ByProtocol, &kHddSecurityProtocolGuid, nullptr,
                                                    &count, &handles))) {
    return nullptr;
  }
  const PoolPtr<EFI_HANDLE> owned(handles);
  void* security = nullptr;
  if (index >= count || EFI_ERROR(gBootServices->handle_protocol(
                            handles[index], &kHddSecurityProtocolGuid, &security))) {
    return nullptr;
  }
  return static_cast<HDD_SECURITY_PROTOCOL*>(security);
}

void ReadHddSecurityStatus(uint8_t* record, UINTN size, UINTN index) {
  gHddSecurityIndex = index;
  HDD_SECURITY_PROTOCOL* drive = GetHddSecurityInterface(index);
  if (record == nullptr || size < sizeof(HDD_SECURITY_STATUS_RECORD) || drive == nullptr) return;
  HDD_SECURITY_STATUS_RECORD status_record = {};
  std::memcpy(&status_record, record, sizeof(status_record));
  uint16_t status = 0;
  const bool read = !EFI_ERROR(drive->get_status(drive, &status));
  auto bit = [&](uint16_t mask) { return static_cast<uint16_t>(read && (status & mask) != 0); };
  status_record.supported = bit(kHddSecuritySupported);
  status_record.enabled = bit(kHddSecurityEnabled);
  status_record.locked = bit(kHddSecurityLocked);
  status_record.frozen = bit(kHddSecurityFrozen);
  uint32_t flags = 0;
  if (drive->get_password_flags != nullptr &&
      !EFI_ERROR(drive->get_password_flags(drive, &flags))) {
    status_record.user_flag = (flags & kHddPasswordFlagUser) != 0;
    status_record.master_flag = (flags & kHddPasswordFlagMaster) != 0;
    status_record.password_state =
        status_record.locked != 0 || (flags & kHddPasswordFlagMaster) == 0;
  }
  std::memcpy(record, &status_record, sizeof(status_record));
}

void FreezeHddSecurityDevices() {
  if (gHddSecurityFrozen) return;
  gHddSecurityFrozen = true;
  for (UINTN index = 0;; ++index) {
    HDD_SECURITY_PROTOCOL* drive = GetHddSecurityInterface(index);
    if (drive == nullptr) return;
    drive->freeze(drive);
  }
}
