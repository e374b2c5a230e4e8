#include "reference-board/drivers/forms/form_callback.h"

#include <cstring>

#include "reference-board/common/board_log.h"
#include "reference-board/forms/board_form_ids.h"
#include "reference-board/forms/tuning_profile.h"
#include "uefi/setup_service.h"
#include "uefi/system_table.h"

namespace {

// The setup utility's cached "Setup": the profile reads and changes the values being edited.
BOARD_SETUP* CachedSetup(SETUP_SERVICE_PROTOCOL* service) {
  void* buffer = nullptr;
  UINTN size = 0;
  if (EFI_ERROR(service->find_variable_by_name(kBoardSetupVariable, &kSetupVariableGuid, &buffer,
                                               &size)) ||
      size < sizeof(BOARD_SETUP)) {
    return nullptr;
  }
  return static_cast<BOARD_SETUP*>(buffer);
}

SETUP_SERVICE_PROTOCOL* SetupService() {
  void* service = nullptr;
  if (EFI_ERROR(
          gFormsBootServices->locate_protocol(&kSetupServiceProtocolGuid, nullptr, &service))) {
    return nullptr;
  }
  return static_cast<SETUP_SERVICE_PROTOCOL*>(service);
}

EFI_STATUS EFIAPI TuningProfileCallback(uint64_t mode, uint64_t* size, void** buffer) {
  SETUP_SERVICE_PROTOCOL* service = SetupService();
  BOARD_SETUP* setup = service == nullptr ? nullptr : CachedSetup(service);
  if (setup == nullptr || size == nullptr || buffer == nullptr) return EFI_NOT_READY;
  if (mode == kProfileApply) {
    if (*buffer == nullptr) return EFI_INVALID_PARAMETER;
    const bool applied = ApplyTuningProfile(
        {static_cast<const uint8_t*>(*buffer), static_cast<size_t>(*size)}, setup);
    BoardLog("profile tool: %s", applied ? "profile applied" : "not a profile of this board");
    return applied ? EFI_SUCCESS : EFI_VOLUME_CORRUPTED;
  }
  if (mode != kProfileMake) return EFI_UNSUPPORTED;
  const std::vector<uint8_t> profile = MakeTuningProfile(*setup);
  void* copy = nullptr;
  const EFI_STATUS status =
      gFormsBootServices->allocate_pool(EfiBootServicesData, profile.size(), &copy);
  if (EFI_ERROR(status)) return status;
  std::memcpy(copy, profile.data(), profile.size());
  *buffer = copy;
  *size = profile.size();
  return EFI_SUCCESS;
}

EFI_STATUS RunProfileTool() {
  SETUP_SERVICE_PROTOCOL* service = SetupService();
  if (service == nullptr) {
    BoardLog("profile tool: setup's service protocol is missing");
    return EFI_NOT_READY;
  }
  return service->launch_oc_profile(TuningProfileCallback);
}

EFI_STATUS EFIAPI ExtractConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16*,
                                CHAR16** progress, CHAR16**) {
  return EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI RouteConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16*,
                              CHAR16** progress) {
  return EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI Callback(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, EFI_BROWSER_ACTION action,
                           EFI_QUESTION_ID question, uint8_t, EFI_IFR_TYPE_VALUE*,
                           EFI_BROWSER_ACTION_REQUEST* request) {
  switch (question) {
    case kProfileToolQuestion:
      return action == EFI_BROWSER_ACTION_CHANGED ? RunProfileTool() : EFI_SUCCESS;
    case kStartScreenQuestion:
      // Leaving the form set from one of its tabs takes setup back to its start screen.
      if (action == EFI_BROWSER_ACTION_CHANGED && request != nullptr) {
        *request = EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT;
      }
      return EFI_SUCCESS;
    case kCpuFanProfileQuestion:
    case kChassisFanProfileQuestion:
    case kCpuFanLimitQuestion:
    case kChassisFanLimitQuestion:
      // The fan tool programs the fans from "ZFan" when setup saves it.
      return EFI_SUCCESS;
    default:
      return EFI_UNSUPPORTED;
  }
}

}  // namespace

EFI_BOOT_SERVICES* gFormsBootServices = nullptr;
EFI_HII_CONFIG_ACCESS_PROTOCOL gBoardFormsAccess = {ExtractConfig, RouteConfig, Callback};
