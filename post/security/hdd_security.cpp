#include "post/security/hdd_security.h"

#include <cstring>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"

UINTN gHddSecurityIndex = 0;

namespace {
bool gHddSecurityFrozen = false;
}  // namespace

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
