#include "reference-board/drivers/forms/form_callback.h"

#include <cstring>

#include "reference-board/board_string_tokens.h"
#include "reference-board/common/board_log.h"
#include "reference-board/forms/board_form_ids.h"
#include "reference-board/forms/tuning_profile.h"
#include "uefi/board_info.h"
#include "uefi/hii_string.h"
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

constexpr int32_t kTenthsPerDegree = 10;
constexpr size_t kReadingCharacters = 16;
constexpr size_t kLanguageListBytes = 128;

template <typename PROTOCOL>
PROTOCOL* Locate(const EFI_GUID& guid) {
  void* protocol = nullptr;
  if (EFI_ERROR(gFormsBootServices->locate_protocol(&guid, nullptr, &protocol))) return nullptr;
  return static_cast<PROTOCOL*>(protocol);
}

// Whole degrees, as the hardware-monitor panel shows them: "42°C".
void FormatDegrees(int32_t tenths, CHAR16 (&text)[kReadingCharacters]) {
  int32_t degrees = tenths / kTenthsPerDegree;
  size_t length = 0;
  if (degrees < 0) {
    text[length++] = u'-';
    degrees = -degrees;
  }
  CHAR16 digits[kReadingCharacters] = {};
  size_t count = 0;
  do {
    digits[count++] = static_cast<CHAR16>(u'0' + degrees % 10);
    degrees /= 10;
  } while (degrees != 0 && count < kReadingCharacters);
  while (count != 0) text[length++] = digits[--count];
  text[length++] = u'°';
  text[length++] = u'C';
  text[length] = 0;
}

// The reading's text changes in every language of the package, so that it stays after a
// language switch.
EFI_STATUS WriteReading(EFI_STRING_ID token, const CHAR16* text) {
  auto* strings = Locate<EFI_HII_STRING_PROTOCOL>(kHiiStringProtocolGuid);
  if (strings == nullptr || gBoardFormsHandle == nullptr) return EFI_NOT_READY;
  CHAR8 languages[kLanguageListBytes] = {};
  UINTN size = sizeof(languages) - 1;
  EFI_STATUS status = strings->get_languages(strings, gBoardFormsHandle, languages, &size);
  if (EFI_ERROR(status)) return status;
  for (CHAR8* code = languages; *code != 0;) {
    CHAR8* end = code;
    while (*end != 0 && *end != ';') ++end;
    const bool last = *end == 0;
    *end = 0;
    status = strings->set_string(strings, gBoardFormsHandle, token, code, text, nullptr);
    if (EFI_ERROR(status) || last) break;
    code = end + 1;
  }
  return status;
}

EFI_STATUS RefreshTemperature(uint32_t sensor, EFI_STRING_ID token) {
  auto* monitor = Locate<HW_MONITOR_PROTOCOL>(kHwMonitorProtocolGuid);
  if (monitor == nullptr) return EFI_NOT_READY;
  CHAR16 text[kReadingCharacters];
  FormatDegrees(monitor->read_temperature(monitor, sensor), text);
  return WriteReading(token, text);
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
    case kCpuTemperatureReading:
      return RefreshTemperature(kSensorCpuTemperature, kBsCpuTemperatureValue);
    case kBoardTemperatureReading:
      return RefreshTemperature(kSensorBoardTemperature, kBsBoardTemperatureValue);
    default:
      return EFI_UNSUPPORTED;
  }
}

}  // namespace

EFI_BOOT_SERVICES* gFormsBootServices = nullptr;
EFI_HII_HANDLE gBoardFormsHandle = nullptr;
EFI_HII_CONFIG_ACCESS_PROTOCOL gBoardFormsAccess = {ExtractConfig, RouteConfig, Callback};
