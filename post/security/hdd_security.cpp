#include "post/security/hdd_security.h"

#include <cstring>

#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/protocol_event.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/secret_buffer.h"
#include "browser/lib/status_code_report.h"
#include "browser/lib/variables.h"
#include "browser/lib/wide_print.h"
#include "browser/lib/wide_string.h"
#include "browser/text/text_boxes.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_cache.h"
#include "post/string_tokens.h"
#include "uefi/device_path.h"
#include "uefi/disk_info.h"
#include "uefi/status_code.h"

HDD_SECURITY_DEVICE* gHddSecurityDevices = nullptr;
UINTN gHddSecurityDeviceCount = 0;
bool gHddSecurityFrozen = false;
UINTN gHddSecurityIndex = 0;

namespace {

constexpr uint16_t kUserPasswordType = 0;
constexpr uint16_t kMasterPasswordType = 1;
// The user password's question stands at this offset of the drive-security variable; any other
// password question of it is the master password.
constexpr uint16_t kUserPasswordOffset = 16;
constexpr UINTN kDisplayNameChars = 60;
constexpr uint8_t kOkBox = 0;
// The model name's characters that are trimmed of trailing blanks.
constexpr UINTN kModelNameChars = 40;
// Where each bus type's storage record keeps the structure that points to the model name.
constexpr size_t kAhciNameHolderOffset = 0x228;
constexpr size_t kIdeNameHolderOffset = 0x2A0;
constexpr size_t kNvmeControllerOffset = 0x28;
constexpr size_t kNvmeNameHolderOffset = 0x178;
constexpr size_t kNameTextOffset = 8;
constexpr uint8_t kHardwarePath = 1;
constexpr uint8_t kPciNode = 1;

bool gPortKnown = false;

// The watch on the drives' security protocol: its notification, and the handles that the last
// arrival found, so that an arrival that brings nothing new rebuilds nothing.
struct HDD_ARRIVALS {
  EFI_EVENT event;
  void* registration;
  bool first;  // the first call lists every handle, not only those registered since
  EFI_HANDLE* known_handles;
  UINTN known_count;
};
HDD_ARRIVALS gArrivals = {};

// Wipes the kept passwords of an array before it is freed or frozen.
void WipeDevices(HDD_SECURITY_DEVICE* devices, UINTN count) {
  for (UINTN i = 0; devices != nullptr && i < count; ++i) {
    WipeMemory(devices[i].last_password, sizeof(devices[i].last_password));
  }
}

// Upper-cases at most 32 characters in place and writes them as NUL-padded ASCII bytes.
void ToDrivePassword(CHAR16* password, uint8_t* ascii) {
  std::memset(ascii, 0, kHddPasswordBytes);
  for (UINTN i = 0; i < kHddPasswordCharacters && password[i] != 0; ++i) {
    if (password[i] >= u'a' && password[i] <= u'z') password[i] = password[i] - u'a' + u'A';
    ascii[i] = static_cast<uint8_t>(password[i] & 0xFF);
  }
}

void WriteDriveSecurityVariable(UINTN count) {
  uint8_t bytes[kDriveSecurityVariableSize] = {};
  const auto drives = static_cast<uint16_t>(count);
  std::memcpy(bytes, &drives, sizeof(drives));
  gRuntimeServices->set_variable(kDriveSecurityVariableName, &kDriveSecurityVariableGuid,
                                 EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(bytes), bytes);
}

bool SameHandles(const EFI_HANDLE* handles, UINTN count) {
  if (count != gArrivals.known_count) return false;
  for (UINTN i = 0; i < gArrivals.known_count; ++i) {
    bool present = false;
    for (UINTN j = 0; j < count && !present; ++j)
      present = handles[j] == gArrivals.known_handles[i];
    if (!present) return false;
  }
  return true;
}

const HDD_SECURITY_DEVICE* KnownRecord(EFI_HANDLE handle) {
  for (UINTN i = 0; i < gHddSecurityDeviceCount; ++i) {
    if (gHddSecurityDevices[i].handle == handle) return &gHddSecurityDevices[i];
  }
  return nullptr;
}

bool HasPciNode(EFI_HANDLE handle) {
  void* interface = nullptr;
  if (EFI_ERROR(gBootServices->handle_protocol(handle, &kDevicePathProtocolGuid, &interface))) {
    return false;
  }
  const auto* node = static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(interface);
  for (UINTN n = 0; n < 64 && node->type != END_DEVICE_PATH_TYPE; ++n) {
    if (node->type == kHardwarePath && node->sub_type == kPciNode) return true;
    const uint16_t length = static_cast<uint16_t>(node->length[0] | (node->length[1] << 8));
    if (length < sizeof(EFI_DEVICE_PATH_PROTOCOL)) return false;
    node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(
        reinterpret_cast<const uint8_t*>(node) + length);
  }
  return false;
}

// Fills a new record for `handle`; false when the drive is to be skipped.
bool DescribeNewDrive(EFI_HANDLE handle, UINTN index, HDD_SECURITY_DEVICE* device) {
  void* interface = nullptr;
  if (EFI_ERROR(gBootServices->handle_protocol(handle, &kHddSecurityProtocolGuid, &interface))) {
    return false;
  }
  auto* security = static_cast<HDD_SECURITY_PROTOCOL*>(interface);
  security->device_count = &gHddSecurityDeviceCount;
  security->devices = reinterpret_cast<void**>(&gHddSecurityDevices);
  uint32_t port = 0;
  if (security->bus_type == kHddBusAhci) {
    void* disk_info = nullptr;
    if (EFI_ERROR(gBootServices->handle_protocol(handle, &kDiskInfoProtocolGuid, &disk_info))) {
      return false;
    }
    if (!HasPciNode(handle)) return false;
    auto* info = static_cast<EFI_DISK_INFO_PROTOCOL*>(disk_info);
    uint32_t device_number = 0;
    if (!EFI_ERROR(info->which_ide(info, &port, &device_number))) gPortKnown = true;
  }
  uint16_t status = 0;
  if (EFI_ERROR(security->get_status(security, &status))) return false;
  device->locked = (status & kHddSecurityLocked) != 0;
  device->security = security;
  if (const PoolPtr<CHAR16> model(GetHddModelName(security)); model != nullptr) {
    device->model_token = AddStringToOwnPackage(model.get());
    CHAR16 name[kDisplayNameChars] = {};
    if (security->bus_type == kHddBusNvme) {
      SPrintWide(name, kDisplayNameChars, u"%s", model.get());
    } else if (gPortKnown) {
      SPrintWide(name, kDisplayNameChars, u"%s%d:%s", u"P", port, model.get());
    } else {
      const PoolPtr<CHAR16> hdd(GetHiiString(gEngineHiiHandle, kStrHddName, nullptr));
      SPrintWide(name, kDisplayNameChars, u"%s%d:%s", hdd != nullptr ? hdd.get() : u"HDD", index,
                 model.get());
    }
    device->display_token = AddStringToOwnPackage(name);
  }
  device->prompted = 0;
  device->hii_handle = gEngineHiiHandle;
  device->handle = handle;
  return true;
}

// The structure at `offset` of `base` that another driver's pointer names; null when it is null.
const uint8_t* Link(const uint8_t* base, size_t offset) {
  if (base == nullptr) return nullptr;
  const uint8_t* next = nullptr;
  std::memcpy(&next, base + offset, sizeof(next));
  return next;
}

// POST may prepare its input inside a console notification, where no key reaches a prompt;
// such a check waits for the boot, the last moment at which the drive can still be unlocked.
bool gHddCheckDeferred = false;

bool RunsAboveApplicationLevel() {
  const EFI_TPL level = gBootServices->raise_tpl(TPL_HIGH_LEVEL);
  gBootServices->restore_tpl(level);
  return level > TPL_APPLICATION;
}

void RunDeferredCheck() {
  if (!gHddCheckDeferred || RunsAboveApplicationLevel()) return;
  gHddCheckDeferred = false;
  RunHddPostCheck();
  for (UINTN i = 0; i < gHddSecurityDeviceCount; ++i) {
    gBootServices->connect_controller(gHddSecurityDevices[i].handle, nullptr, nullptr, true);
  }
}

// The status record at the head of the working cache's drive-security variable; false without
// one.
bool CachedStatusRecord(HDD_SECURITY_STATUS_RECORD* status) {
  UINTN size = 0;
  const PoolPtr<uint8_t> cached(GetCachedVariable(kDriveSecuritySlot, &size));
  if (cached == nullptr || size < sizeof(HDD_SECURITY_STATUS_RECORD)) return false;
  std::memcpy(status, cached.get(), sizeof(*status));
  return true;
}

}  // namespace

void SignalMarkerProtocol(const EFI_GUID& marker) {
  EFI_HANDLE handle = nullptr;
  if (EFI_ERROR(gBootServices->install_protocol_interface(&handle, &marker, EFI_NATIVE_INTERFACE,
                                                          nullptr))) {
    return;
  }
  gBootServices->uninstall_protocol_interface(handle, &marker, nullptr);
}

uint8_t WatchHddSecurity() {
  if (gArrivals.event == nullptr &&
      !EFI_ERROR(gBootServices->create_event(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnHddSecurityArrived,
                                             nullptr, &gArrivals.event))) {
    gBootServices->register_protocol_notify(&HDD_SECURITY_NOTIFY_PROTOCOL, gArrivals.event,
                                            &gArrivals.registration);
    gArrivals.first = true;
    // The drives already there are checked at once, at the caller's level.
    OnHddSecurityArrived(gArrivals.event, nullptr);
  }
  return 0;
}

void EFIAPI OnHddSecurityArrived(EFI_EVENT, void*) {
  UINTN size = 0;
  if (gRuntimeServices->get_variable(kDriveSecurityVariableName, &kDriveSecurityVariableGuid,
                                     nullptr, &size, nullptr) == EFI_NOT_FOUND) {
    WriteDriveSecurityVariable(0);
  }
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  const EFI_STATUS found =
      gArrivals.first ? gBootServices->locate_handle_buffer(
                            ByProtocol, &HDD_SECURITY_NOTIFY_PROTOCOL, nullptr, &count, &handles)
                      : gBootServices->locate_handle_buffer(
                            ByRegisterNotify, nullptr, gArrivals.registration, &count, &handles);
  gArrivals.first = false;
  if (EFI_ERROR(found) || count == 0) {
    FreePoolBuffer(handles);
    return;
  }
  const PoolPtr<EFI_HANDLE> owned(handles);
  const UINTN drives = EnumerateHddSecurityDevices();
  bool waiting = false;
  for (UINTN i = 0; i < drives; ++i) {
    waiting = waiting || (gHddSecurityDevices[i].locked && !gHddSecurityDevices[i].prompted);
  }
  if (waiting && RunsAboveApplicationLevel()) {
    gHddCheckDeferred = true;
    WriteDriveSecurityVariable(drives);  // the page counts the drives before the prompt runs
  } else if (waiting) {
    RunHddPostCheck();
  } else {
    WriteDriveSecurityVariable(drives);
  }
  for (UINTN i = 0; i < drives; ++i) {
    gBootServices->connect_controller(gHddSecurityDevices[i].handle, nullptr, nullptr, true);
  }
  for (UINTN i = 0; i < count; ++i) {
    EFI_HANDLE handle = handles[i];
    gBootServices->install_protocol_interface(&handle, &HDD_SECURITY_HANDLED_PROTOCOL,
                                              EFI_NATIVE_INTERFACE, nullptr);
  }
  // Listeners of the completion marker run again on a reinstall.
  UINTN complete_count = 0;
  EFI_HANDLE* complete = nullptr;
  if (!EFI_ERROR(gBootServices->locate_handle_buffer(ByProtocol, &HDD_UNLOCK_COMPLETE_PROTOCOL,
                                                     nullptr, &complete_count, &complete)) &&
      complete_count > 0) {
    gBootServices->reinstall_protocol_interface(complete[0], &HDD_UNLOCK_COMPLETE_PROTOCOL, nullptr,
                                                nullptr);
  } else {
    EFI_HANDLE handle = nullptr;
    gBootServices->install_protocol_interface(&handle, &HDD_UNLOCK_COMPLETE_PROTOCOL,
                                              EFI_NATIVE_INTERFACE, nullptr);
  }
  FreePoolBuffer(complete);
}

UINTN EnumerateHddSecurityDevices() {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBootServices->locate_handle_buffer(ByProtocol, &kHddSecurityProtocolGuid, nullptr,
                                                    &count, &handles))) {
    count = 0;
    handles = nullptr;
  }
  if (SameHandles(handles, count)) {
    FreePoolBuffer(handles);
    return gHddSecurityDeviceCount;
  }
  auto* devices = count == 0 ? nullptr
                             : static_cast<HDD_SECURITY_DEVICE*>(
                                   AllocZeroedBuffer(count * sizeof(HDD_SECURITY_DEVICE)));
  if (count != 0 && devices == nullptr) {
    FreePoolBuffer(handles);
    return gHddSecurityDeviceCount;
  }
  UINTN kept = 0;
  for (UINTN i = 0; i < count; ++i) {
    if (const HDD_SECURITY_DEVICE* known = KnownRecord(handles[i]); known != nullptr) {
      devices[kept++] = *known;
    } else if (DescribeNewDrive(handles[i], kept, &devices[kept])) {
      ++kept;
    } else {
      WipeMemory(&devices[kept], sizeof(devices[kept]));
    }
  }
  WipeDevices(gHddSecurityDevices, gHddSecurityDeviceCount);
  FreePoolBuffer(gHddSecurityDevices);
  FreePoolBuffer(gArrivals.known_handles);
  gArrivals.known_handles = handles;
  gArrivals.known_count = count;
  if (kept == 0) {
    FreePoolBuffer(devices);
    devices = nullptr;
  }
  gHddSecurityDevices = devices;
  gHddSecurityDeviceCount = kept;
  return kept;
}

HDD_SECURITY_DEVICE* GetHddSecurityDevice(UINTN index) {
  if (gHddSecurityDevices == nullptr || gHddSecurityDeviceCount == 0) {
    EnumerateHddSecurityDevices();
  }
  return index < gHddSecurityDeviceCount ? &gHddSecurityDevices[index] : nullptr;
}

CHAR16* GetHddModelName(const HDD_SECURITY_PROTOCOL* security) {
  if (security == nullptr) return nullptr;
  const auto* record = static_cast<const uint8_t*>(security->device_record);
  const uint8_t* holder = nullptr;
  switch (security->bus_type) {
    case kHddBusAhci:
      holder = Link(record, kAhciNameHolderOffset);
      break;
    case kHddBusIde:
      holder = Link(record, kIdeNameHolderOffset);
      break;
    case kHddBusNvme:
      holder = Link(Link(record, kNvmeControllerOffset), kNvmeNameHolderOffset);
      break;
    default:
      return nullptr;
  }
  const auto* name = reinterpret_cast<const CHAR16*>(Link(holder, kNameTextOffset));
  if (name == nullptr) return nullptr;
  // The copy is trimmed within its own length; the driver's string is left as it is.
  CHAR16 copy[kModelNameChars + 1] = {};
  UINTN length = 0;
  while (length < kModelNameChars && name[length] != 0) {
    copy[length] = name[length];
    ++length;
  }
  while (length > 0 && copy[length - 1] == u' ') copy[--length] = 0;
  return DuplicateString(copy);
}

EFI_STRING_ID AddStringToOwnPackage(const CHAR16* text) {
  const EFI_STRING_ID token = AddStringAllLanguages(gEngineHiiHandle, text);
  return token != 0 ? token : AddOrUpdateString(gEngineHiiHandle, text);
}

EFI_STATUS UnlockHddWithPassword(CHAR16* password, HDD_SECURITY_DEVICE* device, bool user) {
  if (device == nullptr || device->security == nullptr || password == nullptr) {
    return EFI_ACCESS_DENIED;
  }
  SecretBuffer ascii;
  if (!ascii.Allocate(kHddPasswordBytes)) return EFI_OUT_OF_RESOURCES;
  ToDrivePassword(password, ascii.Data());
  HDD_SECURITY_PROTOCOL* security = device->security;
  const uint16_t type = user ? kUserPasswordType : kMasterPasswordType;
  if (EFI_ERROR(security->unlock(security, type, ascii.Data()))) return EFI_ACCESS_DENIED;
  std::memcpy(device->last_password, ascii.Data(), kHddPasswordBytes);
  device->locked = 0;
  if (!user) device->master_used = 1;
  return EFI_SUCCESS;
}

uint8_t SetHddPassword(UINTN index, CHAR16* password, bool user) {
  if (password == nullptr) return 0;
  for (CHAR16* c = password; *c != 0; ++c) {
    if (*c >= u'a' && *c <= u'z') *c = *c - u'a' + u'A';
  }
  HDD_SECURITY_DEVICE* device = GetHddSecurityDevice(index);
  if (device == nullptr || device->security == nullptr) {
    const PoolPtr<CHAR16> text(
        GetHiiString(gEngineHiiHandle, kStrHddPasswordNotSupported, nullptr));
    uint8_t choice = 0;
    ShowTextMessage(u"", text != nullptr ? text.get() : u"", kOkBox, &choice);
    return 0;
  }
  HDD_SECURITY_PROTOCOL* security = device->security;
  uint16_t status = 0;
  if (EFI_ERROR(security->get_status(security, &status)) || (status & kHddSecurityLocked) != 0) {
    return 0;
  }
  const uint16_t type = user ? kUserPasswordType : kMasterPasswordType;
  SecretBuffer ascii;
  if (!ascii.Allocate(kHddPasswordBytes)) return 0;
  EFI_STATUS result;
  if (password[0] != 0) {
    ToDrivePassword(password, ascii.Data());
    result = security->set_password(security, type, ascii.Data(), 0);
  } else {
    result = security->disable_password(security, type, device->last_password);
  }
  return EFI_ERROR(result) ? 0 : 1;
}

void ReadHddSecurityStatus(uint8_t* record, UINTN size, UINTN index) {
  gHddSecurityIndex = index;
  HDD_SECURITY_DEVICE* device = GetHddSecurityDevice(index);
  if (record == nullptr || size < sizeof(HDD_SECURITY_STATUS_RECORD) || device == nullptr ||
      device->security == nullptr) {
    return;
  }
  HDD_SECURITY_PROTOCOL* drive = device->security;
  HDD_SECURITY_STATUS_RECORD status_record = {};
  std::memcpy(&status_record, record, sizeof(status_record));
  auto bit = [&](uint16_t mask) {
    uint16_t status = 0;
    return static_cast<uint16_t>(!EFI_ERROR(drive->get_status(drive, &status)) &&
                                 (status & mask) != 0);
  };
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
        device->locked != 0 || device->master_used != 0 || (flags & kHddPasswordFlagMaster) == 0;
  }
  std::memcpy(record, &status_record, sizeof(status_record));
}

EFI_STATUS SubmitHddPasswordControl(const CONTROL_RECORD* control, const CHAR16* password,
                                    uint8_t mode) {
  if (control == nullptr) return EFI_INVALID_PARAMETER;
  HDD_SECURITY_STATUS_RECORD status = {};
  HDD_SECURITY_DEVICE* device = GetHddSecurityDevice(gHddSecurityIndex);
  if (!CachedStatusRecord(&status) || device == nullptr) return EFI_NOT_FOUND;
  if (status.enabled == 0) return EFI_UNSUPPORTED;
  const bool user = GetVariableOffset(control) == kUserPasswordOffset;
  if (!user && status.user_flag == 0) return EFI_UNSUPPORTED;
  if (mode != 1) return EFI_SUCCESS;
  SecretBuffer typed;
  if (password == nullptr || !typed.Allocate(kHddPasswordBytes * sizeof(CHAR16))) {
    return EFI_UNSUPPORTED;
  }
  for (UINTN i = 0; i < kHddPasswordCharacters && password[i] != 0; ++i) {
    typed.Text()[i] = password[i];
  }
  return EFI_ERROR(UnlockHddWithPassword(typed.Text(), device, user)) ? EFI_UNSUPPORTED
                                                                      : EFI_SUCCESS;
}

EFI_STATUS ChangeHddPasswordControl(const CONTROL_RECORD* control, CHAR16* password) {
  if (control == nullptr || control->variable_slot != kDriveSecuritySlot) return EFI_UNSUPPORTED;
  const bool user = GetVariableOffset(control) == kUserPasswordOffset;
  if (SetHddPassword(gHddSecurityIndex, password, user) == 0) {
    ReportStatusCodeValue(kHddErrorCodeType, kHddLockedErrorCode);
    return EFI_DEVICE_ERROR;
  }
  return EFI_SUCCESS;
}

void RefreshHddSecurityStatus() {
  UINTN size = 0;
  const PoolPtr<uint8_t> copy(GetCachedVariable(kDriveSecuritySlot, &size));
  if (copy == nullptr) return;
  ReadHddSecurityStatus(copy.get(), size, gHddSecurityIndex);
  SetSetupValue(kDriveSecuritySlot, 0, size, copy.get());
}

uint16_t LoadHddSecuritySetupState(UINTN index) {
  // A missing variable starts from zeros.
  uint8_t bytes[kDriveSecurityVariableSize] = {};
  UINTN size = sizeof(bytes);
  if (EFI_ERROR(gRuntimeServices->get_variable(
          kDriveSecurityVariableName, &kDriveSecurityVariableGuid, nullptr, &size, bytes))) {
    std::memset(bytes, 0, sizeof(bytes));
    size = sizeof(bytes);
  }
  ReadHddSecurityStatus(bytes, size, index);
  gRuntimeServices->set_variable(kDriveSecurityVariableName, &kDriveSecurityVariableGuid,
                                 EFI_VARIABLE_BOOTSERVICE_ACCESS, size, bytes);
  const HDD_SECURITY_DEVICE* device = GetHddSecurityDevice(index);
  return device != nullptr ? device->display_token : 0;
}

void FreezeHddSecurityDevices() {
  if (gHddSecurityFrozen) return;
  // A locked drive that waits for its prompt would take no password once frozen; a caller at a
  // level where no key can be read leaves the freeze to the boot, which asks first.
  if (gHddCheckDeferred && RunsAboveApplicationLevel()) return;
  RunDeferredCheck();
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBootServices->locate_handle_buffer(ByProtocol, &kHddSecurityProtocolGuid, nullptr,
                                                    &count, &handles))) {
    return;
  }
  const PoolPtr<EFI_HANDLE> owned(handles);
  for (UINTN i = 0; i < count; ++i) {
    void* interface = nullptr;
    if (EFI_ERROR(
            gBootServices->handle_protocol(handles[i], &kHddSecurityProtocolGuid, &interface))) {
      continue;
    }
    auto* drive = static_cast<HDD_SECURITY_PROTOCOL*>(interface);
    if (!EFI_ERROR(drive->freeze(drive))) gHddSecurityFrozen = true;
  }
  // A frozen drive takes no password until the next power cycle.
  if (gHddSecurityFrozen) WipeDevices(gHddSecurityDevices, gHddSecurityDeviceCount);
}
