// The CSM byte of "Setup" follows secure boot: at setup entry the board notes the CSM state, and
// on the next save it sets the byte (and the CSM's own defaults) from the request byte, the
// secure-boot switch and the platform's force flag. Turning the CSM on drops the stored default
// orders, which the engine then rebuilds for the new devices.
#include "browser/lib/firmware_services.h"
#include "browser/variables/defaults_caches.h"
#include "browser/variables/setup_service_protocol.h"
#include "post/board/board_hooks.h"
#include "post/boot/option_changes.h"
#include "post/flow/boot_flow_table.h"

uint8_t gCsmModeAtEntry = kCsmEnabled;
bool gForceCsmPresent = false;

namespace {

constexpr CHAR16 kSetupName[] = u"Setup";
constexpr CHAR16 kVgaNotFoundName[] = u"VgaNotFoundFlag";
constexpr CHAR16 kForceCsmName[] = u"ForceCsmEnable";
constexpr uint8_t kSecureBootEnabled = 1;
constexpr uint8_t kCsmDefaults[kSetupCsmDefaultsCount] = {0, 5, 5, 2, 5};

EFI_EVENT gBeforeSaveEvent = nullptr;
void* gBeforeSaveRegistration = nullptr;

}  // namespace

void ForceCsmWithoutVideo() {
  gRuntimeServices->set_variable(kVgaNotFoundName, &kSetupVariableGuid, 0, 0, nullptr);
  uint8_t setup[kSetupVariableSize] = {};
  UINTN size = sizeof(setup);
  const EFI_STATUS read =
      gRuntimeServices->get_variable(kSetupName, &kSetupVariableGuid, nullptr, &size, setup);
  gCsmModeAtEntry =
      (!EFI_ERROR(read) && size > kSetupCsmModeOffset) ? setup[kSetupCsmModeOffset] : kCsmEnabled;
  UINTN force_size = 0;
  gForceCsmPresent = gRuntimeServices->get_variable(kForceCsmName, &kSetupVariableGuid, nullptr,
                                                    &force_size, nullptr) == EFI_BUFFER_TOO_SMALL;
  if (gBeforeSaveEvent != nullptr) return;
  if (EFI_ERROR(gBootServices->create_event(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, FixUpSetupDefaults,
                                            nullptr, &gBeforeSaveEvent))) {
    return;
  }
  if (EFI_ERROR(gBootServices->register_protocol_notify(&BEFORE_SAVE_EVENT, gBeforeSaveEvent,
                                                        &gBeforeSaveRegistration))) {
    gBootServices->close_event(gBeforeSaveEvent);
    gBeforeSaveEvent = nullptr;
  }
}

void EFIAPI FixUpSetupDefaults(EFI_EVENT event, void*) {
  gBootServices->close_event(event);
  if (event == gBeforeSaveEvent) gBeforeSaveEvent = nullptr;
  UINTN size = 0;
  uint8_t* setup = FindCachedVariableThroughService(kSetupName, &kSetupVariableGuid, &size);
  if (setup == nullptr || size < kSetupCsmBytes) return;
  UINTN secure_size = 0;
  const uint8_t* secure_boot =
      FindCachedVariableThroughService(u"SecureBootSetup", &kSetupFormSetGuid, &secure_size);
  const bool secure_boot_on =
      secure_boot != nullptr && secure_size > 0 && secure_boot[0] == kSecureBootEnabled;

  const uint8_t request = setup[kSetupCsmRequestOffset];
  if (request != 0) {
    setup[kSetupCsmModeOffset] = request;
  } else {
    setup[kSetupCsmModeOffset] = secure_boot_on ? kCsmDisabled : kCsmEnabled;
    for (UINTN i = 0; i < kSetupCsmDefaultsCount; ++i) {
      setup[kSetupCsmDefaultsOffset + i] = kCsmDefaults[i];
    }
    if (gForceCsmPresent) setup[kSetupCsmModeOffset] = kCsmEnabled;
  }
  if (gCsmModeAtEntry == kCsmDisabled && setup[kSetupCsmModeOffset] == kCsmEnabled) {
    gRuntimeServices->set_variable(u"DefaultBootOrder", &kDefaultBootOrderGuid, 0, 0, nullptr);
    gRuntimeServices->set_variable(u"DefaultLegacyDevOrder", &kDefaultLegacyDevOrderGuid, 0, 0,
                                   nullptr);
  }
}
