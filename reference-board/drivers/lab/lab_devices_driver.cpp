// The board's lab devices: a drive with a password feature and a driver that reports its health,
// so that the drive-security and driver-health pages have something to show on a machine that
// has neither. The drive keeps its password in a variable of the board; with one set it starts
// every boot locked. The health driver's controller needs one repair per boot.
#include <cstring>

#include "platform/runtime.h"
#include "reference-board/common/board_log.h"
#include "uefi/component_name.h"
#include "uefi/device_path.h"
#include "uefi/disk_info.h"
#include "uefi/driver_health.h"
#include "uefi/hdd_security.h"
#include "uefi/system_table.h"

namespace {

constexpr EFI_GUID kLabDriveGuid = {
    0x7c3e9a51, 0x2b84, 0x4d6f, {0x91, 0x0a, 0x5e, 0x3c, 0x7b, 0x28, 0xd4, 0x16}};
constexpr CHAR16 kLabPasswordName[] = u"LabDrivePassword";
constexpr uint32_t kLabPasswordAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr UINTN kPasswordBytes = 33;
constexpr uint32_t kAhciBus = 1;
constexpr uint32_t kLabPort = 2;
constexpr uint16_t kTriesBeforeExpiry = 5;
// The storage record's layout as the product reads an AHCI drive's model name from it.
constexpr size_t kAhciNameHolderOffset = 0x228;
constexpr size_t kNameTextOffset = 8;
constexpr size_t kDeviceRecordSize = 0x230;
constexpr uint32_t kUserFlag = 1u << 16;
constexpr uint32_t kMasterFlag = 1u << 17;

CHAR16 gModelName[] = u"FOYER LAB DISK                          ";
uint8_t gNameHolder[16] = {};
uint8_t gDeviceRecord[kDeviceRecordSize] = {};

EFI_BOOT_SERVICES* gBoot = nullptr;
EFI_RUNTIME_SERVICES* gRuntime = nullptr;

struct LAB_DRIVE {
  HDD_SECURITY_PROTOCOL security;
  EFI_DISK_INFO_PROTOCOL disk_info;
  uint8_t password[kPasswordBytes];
  bool has_password;
  bool locked;
  bool frozen;
  uint16_t failed_tries;
} gDrive = {};

// The drive's path: the SATA controller of the machine, then a port of it.
struct LAB_DRIVE_PATH {
  ACPI_HID_DEVICE_PATH root;
  PCI_DEVICE_PATH controller;
  SATA_DEVICE_PATH port;
  EFI_DEVICE_PATH_PROTOCOL end;
} __attribute__((packed));

LAB_DRIVE_PATH gDrivePath = {};
EFI_HANDLE gDriveHandle = nullptr;

void StorePassword() {
  gRuntime->set_variable(kLabPasswordName, &kLabDriveGuid, kLabPasswordAttributes,
                         gDrive.has_password ? kPasswordBytes : 0,
                         gDrive.has_password ? gDrive.password : nullptr);
}

EFI_STATUS EFIAPI GetStatus(HDD_SECURITY_PROTOCOL*, uint16_t* status) {
  if (status == nullptr) return EFI_INVALID_PARAMETER;
  if (gDrive.locked) BoardLog("lab drive: status read while locked");
  *status = kHddSecuritySupported;
  if (gDrive.has_password) *status |= kHddSecurityEnabled;
  if (gDrive.locked) *status |= kHddSecurityLocked;
  if (gDrive.frozen) *status |= kHddSecurityFrozen;
  if (gDrive.failed_tries >= kTriesBeforeExpiry) *status |= kHddSecurityTriesExpired;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetPassword(HDD_SECURITY_PROTOCOL*, uint16_t, const uint8_t* password, UINTN) {
  if (gDrive.frozen || gDrive.locked) return EFI_ACCESS_DENIED;
  std::memcpy(gDrive.password, password, kPasswordBytes);
  gDrive.has_password = true;
  StorePassword();
  BoardLog("lab drive: password set");
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Unlock(HDD_SECURITY_PROTOCOL*, uint16_t, const uint8_t* password) {
  if (!gDrive.locked) return EFI_SUCCESS;
  if (gDrive.failed_tries >= kTriesBeforeExpiry) return EFI_ACCESS_DENIED;
  if (std::memcmp(password, gDrive.password, kPasswordBytes) != 0) {
    ++gDrive.failed_tries;
    return EFI_ACCESS_DENIED;
  }
  gDrive.locked = false;
  BoardLog("lab drive: unlocked");
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI DisablePassword(HDD_SECURITY_PROTOCOL*, uint16_t, const uint8_t* password) {
  if (gDrive.frozen || gDrive.locked) return EFI_ACCESS_DENIED;
  if (std::memcmp(password, gDrive.password, kPasswordBytes) != 0) return EFI_ACCESS_DENIED;
  gDrive.has_password = false;
  StorePassword();
  BoardLog("lab drive: password cleared");
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Freeze(HDD_SECURITY_PROTOCOL*) {
  gDrive.frozen = true;
  BoardLog("lab drive: frozen");
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetPasswordFlags(HDD_SECURITY_PROTOCOL*, uint32_t* flags) {
  if (flags == nullptr) return EFI_INVALID_PARAMETER;
  *flags = (gDrive.has_password ? kUserFlag : 0) | kMasterFlag;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI WhichIde(EFI_DISK_INFO_PROTOCOL*, uint32_t* channel, uint32_t* device) {
  *channel = kLabPort;
  *device = 0;
  return EFI_SUCCESS;
}

// The health driver: one controller, the lab drive, that needs a repair once per boot.
EFI_DRIVER_HEALTH_STATUS gControllerState = EfiDriverHealthStatusRepairRequired;

EFI_STATUS EFIAPI GetHealthStatus(EFI_DRIVER_HEALTH_PROTOCOL*, EFI_HANDLE controller,
                                  EFI_HANDLE child, EFI_DRIVER_HEALTH_STATUS* state,
                                  EFI_DRIVER_HEALTH_HII_MESSAGE** messages, EFI_HII_HANDLE* form) {
  if (state == nullptr) return EFI_INVALID_PARAMETER;
  if (messages != nullptr) *messages = nullptr;
  if (form != nullptr) *form = nullptr;
  if (controller != nullptr && (controller != gDriveHandle || child != nullptr)) {
    return EFI_UNSUPPORTED;
  }
  *state = gControllerState;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Repair(EFI_DRIVER_HEALTH_PROTOCOL*, EFI_HANDLE controller, EFI_HANDLE child,
                         EFI_DRIVER_HEALTH_REPAIR_NOTIFY) {
  if (controller != gDriveHandle || child != nullptr) return EFI_UNSUPPORTED;
  gControllerState = EfiDriverHealthStatusHealthy;
  BoardLog("lab health: controller repaired");
  return EFI_SUCCESS;
}

EFI_DRIVER_HEALTH_PROTOCOL gHealth = {GetHealthStatus, Repair};

// The names by which the driver-health list shows the driver and its drive.
CHAR8 gNameLanguages[] = "en-US";
CHAR16 gDriverName[] = u"Lab Drive Health Driver";
CHAR16 gDriveName[] = u"Lab Drive";

EFI_STATUS EFIAPI GetDriverName(EFI_COMPONENT_NAME2_PROTOCOL*, const CHAR8*, CHAR16** name) {
  if (name == nullptr) return EFI_INVALID_PARAMETER;
  *name = gDriverName;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetControllerName(EFI_COMPONENT_NAME2_PROTOCOL*, EFI_HANDLE controller,
                                    EFI_HANDLE child, const CHAR8*, CHAR16** name) {
  if (name == nullptr) return EFI_INVALID_PARAMETER;
  if (controller != gDriveHandle || child != nullptr) return EFI_UNSUPPORTED;
  *name = gDriveName;
  return EFI_SUCCESS;
}

EFI_COMPONENT_NAME2_PROTOCOL gNames = {GetDriverName, GetControllerName, gNameLanguages};

void SetNodeLength(EFI_DEVICE_PATH_PROTOCOL& node, uint16_t length) {
  node.length[0] = static_cast<uint8_t>(length);
  node.length[1] = static_cast<uint8_t>(length >> 8);
}

void BuildDrivePath() {
  constexpr uint32_t kPciRootHid = 0x0A0341D0;
  constexpr uint8_t kSataControllerDevice = 0x1F;
  constexpr uint8_t kSataControllerFunction = 2;
  gDrivePath.root.header = {ACPI_DEVICE_PATH, ACPI_DP, {}};
  SetNodeLength(gDrivePath.root.header, sizeof(gDrivePath.root));
  gDrivePath.root.hid = kPciRootHid;
  gDrivePath.controller.header = {HARDWARE_DEVICE_PATH, HW_PCI_DP, {}};
  SetNodeLength(gDrivePath.controller.header, sizeof(gDrivePath.controller));
  gDrivePath.controller.device = kSataControllerDevice;
  gDrivePath.controller.function = kSataControllerFunction;
  gDrivePath.port.header = {MESSAGING_DEVICE_PATH, MSG_SATA_DP, {}};
  SetNodeLength(gDrivePath.port.header, sizeof(gDrivePath.port));
  gDrivePath.port.hba_port_number = kLabPort;
  gDrivePath.end = kEndEntireDevicePath;
}

void ReadStoredPassword() {
  UINTN size = kPasswordBytes;
  if (!EFI_ERROR(gRuntime->get_variable(kLabPasswordName, &kLabDriveGuid, nullptr, &size,
                                        gDrive.password)) &&
      size == kPasswordBytes) {
    gDrive.has_password = true;
    gDrive.locked = true;
  }
}

}  // namespace

extern "C" EFI_STATUS EFIAPI efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  SetRuntimeBootServices(system_table->boot_services);
  RunLibraryConstructors();
  gBoot = system_table->boot_services;
  gRuntime = system_table->runtime_services;
  ReadStoredPassword();
  const void* name = gModelName;
  std::memcpy(gNameHolder + kNameTextOffset, &name, sizeof(name));
  const void* holder = gNameHolder;
  std::memcpy(gDeviceRecord + kAhciNameHolderOffset, &holder, sizeof(holder));
  gDrive.security.get_status = GetStatus;
  gDrive.security.set_password = SetPassword;
  gDrive.security.unlock = Unlock;
  gDrive.security.disable_password = DisablePassword;
  gDrive.security.freeze = Freeze;
  gDrive.security.get_password_flags = GetPasswordFlags;
  gDrive.security.device_record = gDeviceRecord;
  gDrive.security.bus_type = kAhciBus;
  gDrive.disk_info.which_ide = WhichIde;
  BuildDrivePath();

  EFI_STATUS status = gBoot->install_protocol_interface(&gDriveHandle, &kDevicePathProtocolGuid,
                                                        EFI_NATIVE_INTERFACE, &gDrivePath);
  if (!EFI_ERROR(status)) {
    status = gBoot->install_protocol_interface(&gDriveHandle, &kDiskInfoProtocolGuid,
                                               EFI_NATIVE_INTERFACE, &gDrive.disk_info);
  }
  if (!EFI_ERROR(status)) {
    status = gBoot->install_protocol_interface(&gDriveHandle, &kHddSecurityProtocolGuid,
                                               EFI_NATIVE_INTERFACE, &gDrive.security);
  }
  if (!EFI_ERROR(status)) {
    status = gBoot->install_protocol_interface(&gDriveHandle, &HDD_SECURITY_NOTIFY_PROTOCOL,
                                               EFI_NATIVE_INTERFACE, nullptr);
  }
  if (EFI_ERROR(status)) return status;
  EFI_HANDLE driver = image;
  status = gBoot->install_protocol_interface(&driver, &kDriverHealthProtocolGuid,
                                             EFI_NATIVE_INTERFACE, &gHealth);
  if (!EFI_ERROR(status)) {
    status = gBoot->install_protocol_interface(&driver, &kComponentName2ProtocolGuid,
                                               EFI_NATIVE_INTERFACE, &gNames);
  }
  BoardLog("lab devices: drive %s, health driver ready",
           gDrive.locked ? "locked" : "without password");
  return status;
}
