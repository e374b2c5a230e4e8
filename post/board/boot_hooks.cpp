// The board's small hook functions around POST and the boot: the conditional boot password, the
// boot-menu marker, the platform's notifications, the legacy clean-up and retry, the save
// counter and the CMOS flag.
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "platform/hardware.h"
#include "post/board/board_hooks.h"
#include "post/board/password_policy.h"
#include "post/boot/boot_menu.h"
#include "post/boot/boot_options.h"
#include "post/boot/legacy_bios.h"
#include "post/security/password_check.h"
#include "uefi/board_protocols.h"
#include "uefi/global_variable.h"

namespace {

constexpr CHAR16 kCheckUserPasswordName[] = u"CheckUserPSW";
constexpr CHAR16 kBbsPopupCalledName[] = u"BbsPopupCalled";
constexpr CHAR16 kLastBootName[] = u"LastBoot";
constexpr CHAR16 kUpdateCountName[] = u"SetUpdateCountVar";
constexpr uint8_t kPolicyCheckForced = 1;
constexpr uint16_t kCmosExtendedIndexPort = 0x72;
constexpr uint16_t kCmosExtendedDataPort = 0x73;
constexpr uint32_t kUpdateCountAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

template <typename T>
T* Locate(const EFI_GUID& guid) {
  void* interface = nullptr;
  if (EFI_ERROR(gBootServices->locate_protocol(&guid, nullptr, &interface))) return nullptr;
  return static_cast<T*>(interface);
}

// Deleting takes attributes 0 and no data.
void DeleteVariable(const CHAR16* name, const EFI_GUID& guid) {
  gRuntimeServices->set_variable(name, &guid, 0, 0, nullptr);
}

}  // namespace

uint8_t CheckUserPasswordHook() {
  uint8_t asked = 0;
  UINTN size = sizeof(asked);
  if (EFI_ERROR(gRuntimeServices->get_variable(kCheckUserPasswordName, &kCheckUserPasswordGuid,
                                               nullptr, &size, &asked))) {
    asked = 0;
  }
  // Without the platform's policy there is nobody to waive the check.
  const PASSWORD_CHECK_POLICY_PROTOCOL* policy = gPasswordCheckPolicy;
  if (policy == nullptr || policy->check_disabled == 0 ||
      policy->check_forced == kPolicyCheckForced || asked != 0) {
    return CheckPasswordAtBoot();
  }
  return 0;
}

void BootChosenEntryHook() {
  uint32_t marker = kBbsPopupCalledValue;
  gRuntimeServices->set_variable(kBbsPopupCalledName, &kBbsPopupGuid,
                                 EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(marker), &marker);
  BootFromBootMenu();
}

void DeleteLastBoot() { DeleteVariable(kLastBootName, kBbsPopupGuid); }

void RetryLegacyGroupBoot() {
  BBS_INFO info;
  if (EFI_ERROR(GetBbsInfo(&info))) return;
  uint16_t current = 0;
  UINTN size = sizeof(current);
  if (EFI_ERROR(gRuntimeServices->get_variable(u"BootCurrent", &kGlobalVariableGuid, nullptr, &size,
                                               &current))) {
    return;
  }
  const BOOT_OPTION* option = FindBootOption(current);
  if (option == nullptr || !IsLegacyBootOption(*option) || option->device_count < 2) return;
  // The compatibility module tries the group in its BBS priority order each time.
  for (uint16_t device = 1; device < option->device_count; ++device) {
    gLegacyBios->legacy_boot(
        gLegacyBios, reinterpret_cast<BBS_BBS_DEVICE_PATH*>(option->device_path), 0, nullptr);
  }
}

void NotifyKeyCheckProtocol() {
  auto* notify = Locate<POST_KEY_NOTIFY_PROTOCOL>(kPostKeyNotifyProtocolGuid);
  if (notify != nullptr && notify->key_check != nullptr) notify->key_check(notify, 0);
}

void NotifyPlatformBeforeStart() {
  auto* notify = Locate<IMAGE_START_NOTIFY_PROTOCOL>(kImageStartNotifyProtocolGuid);
  if (notify != nullptr && notify->before_start != nullptr) notify->before_start();
}

void NotifyPlatformAfterStart() {
  auto* notify = Locate<IMAGE_START_NOTIFY_PROTOCOL>(kImageStartNotifyProtocolGuid);
  if (notify != nullptr && notify->after_start != nullptr) notify->after_start();
}

void CallOsBootManagerCheck() {
  auto* redirect = Locate<BOOT_MANAGER_REDIRECT_PROTOCOL>(kBootManagerRedirectProtocolGuid);
  if (redirect != nullptr && redirect->setup_entry_check != nullptr) redirect->setup_entry_check();
}

void IncrementUpdateCount() {
  uint32_t count = 0;
  UINTN size = sizeof(count);
  if (EFI_ERROR(gRuntimeServices->get_variable(kUpdateCountName, &kUpdateCountGuid, nullptr, &size,
                                               &count)) ||
      size != sizeof(count)) {
    count = 0;
  }
  ++count;
  gRuntimeServices->set_variable(kUpdateCountName, &kUpdateCountGuid, kUpdateCountAttributes,
                                 sizeof(count), &count);
}

void ClearCmosBootFlag() {
  PortWrite8(kCmosExtendedIndexPort, kCmosBootFlagIndex);
  const uint8_t value = PortRead8(kCmosExtendedDataPort);
  PortWrite8(kCmosExtendedDataPort, value & ~kCmosBootFlagBit);
}
