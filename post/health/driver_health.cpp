#include "post/health/driver_health.h"

#include <set>

#include "browser/lib/device_path_text.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_print.h"
#include "browser/lib/wide_string.h"
#include "uefi/component_name.h"
#include "uefi/form_browser.h"

namespace {

constexpr UINTN kStateTextChars = 23;
constexpr CHAR16 kStateTexts[][kStateTextChars] = {
    u"Healthy", u"Repair Required",    u"Configuration Required",
    u"Failed",  u"Reconnect Required", u"Reboot Required",
};
constexpr UINTN kRowChars = 200;
constexpr UINTN kControllerNameChars = 100;  // 99 characters and the terminator
constexpr UINTN kLanguageChars = 16;
constexpr uint32_t kOpenedByDriverOrChild =
    EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER;

// The state's text; null for a state this page has no text for.
const CHAR16* StateText(EFI_DRIVER_HEALTH_STATUS state) {
  return state < std::size(kStateTexts) ? kStateTexts[state] : nullptr;
}

// The first language of a ';'-separated list.
void FirstLanguage(const char* languages, char* first) {
  UINTN i = 0;
  for (; languages != nullptr && i + 1 < kLanguageChars && languages[i] != 0 && languages[i] != ';';
       ++i) {
    first[i] = languages[i];
  }
  first[i] = 0;
}

EFI_COMPONENT_NAME2_PROTOCOL* ComponentName(EFI_HANDLE driver) {
  void* interface = nullptr;
  if (EFI_ERROR(gBootServices->handle_protocol(driver, &kComponentName2ProtocolGuid, &interface))) {
    return nullptr;
  }
  return static_cast<EFI_COMPONENT_NAME2_PROTOCOL*>(interface);
}

CHAR16* DriverName(EFI_HANDLE driver) {
  if (EFI_COMPONENT_NAME2_PROTOCOL* names = ComponentName(driver); names != nullptr) {
    char language[kLanguageChars];
    FirstLanguage(names->supported_languages, language);
    CHAR16* name = nullptr;
    if (!EFI_ERROR(names->get_driver_name(names, language, &name)) && name != nullptr) {
      return DuplicateString(name);
    }
  }
  void* path = nullptr;
  if (!EFI_ERROR(gBootServices->handle_protocol(driver, &kDevicePathProtocolGuid, &path))) {
    if (CHAR16* text = DevicePathToText(static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(path))) {
      return text;
    }
  }
  CHAR16 text[kControllerNameChars] = {};
  SPrintWide(text, std::size(text), u"Driver At Handle %x", reinterpret_cast<UINTN>(driver));
  return DuplicateString(text);
}

CHAR16* Row(const CHAR16* name, EFI_DRIVER_HEALTH_STATUS state) {
  CHAR16 row[kRowChars] = {};
  SPrintWide(row, kRowChars, u"%s     %s", name, StateText(state));
  return DuplicateString(row);
}

// True when a protocol of `handle` is opened by driver or by child with `device` as the agent or
// the controller, directly or through the agents' own protocols.
bool LeadsToDevice(EFI_HANDLE handle, EFI_HANDLE device, std::set<EFI_HANDLE>& visited) {
  if (!visited.insert(handle).second) return false;
  EFI_GUID** protocols = nullptr;
  UINTN protocol_count = 0;
  if (EFI_ERROR(gBootServices->protocols_per_handle(handle, &protocols, &protocol_count))) {
    return false;
  }
  const PoolPtr<EFI_GUID*> owned_protocols(protocols);
  for (UINTN p = 0; p < protocol_count; ++p) {
    EFI_OPEN_PROTOCOL_INFORMATION_ENTRY* entries = nullptr;
    UINTN entry_count = 0;
    if (EFI_ERROR(gBootServices->open_protocol_information(handle, protocols[p], &entries,
                                                           &entry_count))) {
      continue;
    }
    const PoolPtr<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> owned_entries(entries);
    for (UINTN e = 0; e < entry_count; ++e) {
      if ((entries[e].attributes & kOpenedByDriverOrChild) == 0) continue;
      if (entries[e].agent_handle == device || entries[e].controller_handle == device) return true;
      if (entries[e].agent_handle != nullptr &&
          LeadsToDevice(entries[e].agent_handle, device, visited)) {
        return true;
      }
    }
  }
  return false;
}

// The health protocol of the driver that manages `device`; null when none does.
EFI_DRIVER_HEALTH_PROTOCOL* HealthDriverOf(EFI_HANDLE device) {
  UINTN count = 0;
  EFI_HANDLE* drivers = nullptr;
  if (EFI_ERROR(gBootServices->locate_handle_buffer(ByProtocol, &kDriverHealthProtocolGuid, nullptr,
                                                    &count, &drivers))) {
    return nullptr;
  }
  const PoolPtr<EFI_HANDLE> owned(drivers);
  for (UINTN i = 0; i < count; ++i) {
    std::set<EFI_HANDLE> visited;
    if (!LeadsToDevice(drivers[i], device, visited)) continue;
    void* interface = nullptr;
    if (!EFI_ERROR(
            gBootServices->handle_protocol(drivers[i], &kDriverHealthProtocolGuid, &interface))) {
      return static_cast<EFI_DRIVER_HEALTH_PROTOCOL*>(interface);
    }
  }
  return nullptr;
}

}  // namespace

CHAR16* BuildDriverHealthList(UINTN index) {
  UINTN count = 0;
  EFI_HANDLE* drivers = nullptr;
  if (EFI_ERROR(gBootServices->locate_handle_buffer(ByProtocol, &kDriverHealthProtocolGuid, nullptr,
                                                    &count, &drivers))) {
    return nullptr;
  }
  const PoolPtr<EFI_HANDLE> owned(drivers);
  if (index >= count) return nullptr;
  void* interface = nullptr;
  if (EFI_ERROR(
          gBootServices->handle_protocol(drivers[index], &kDriverHealthProtocolGuid, &interface))) {
    return nullptr;
  }
  auto* health = static_cast<EFI_DRIVER_HEALTH_PROTOCOL*>(interface);
  EFI_DRIVER_HEALTH_STATUS state = EfiDriverHealthStatusHealthy;
  const bool known =
      !EFI_ERROR(health->get_health_status(health, nullptr, nullptr, &state, nullptr, nullptr));
  PoolPtr<CHAR16> name(DriverName(drivers[index]));
  if (name == nullptr) return nullptr;
  if (!known || StateText(state) == nullptr) return name.release();
  return Row(name.get(), state);
}

UINTN CountHealthDrivers() {
  UINTN count = 0;
  EFI_HANDLE* drivers = nullptr;
  if (EFI_ERROR(gBootServices->locate_handle_buffer(ByProtocol, &kDriverHealthProtocolGuid, nullptr,
                                                    &count, &drivers))) {
    return 0;
  }
  FreePoolBuffer(drivers);
  return count;
}

CHAR16* FormatControllerHealthLines(DRIVER_HEALTH_NODE* node) {
  if (node == nullptr || gHealthDriver == nullptr) return nullptr;
  EFI_DRIVER_HEALTH_STATUS state = EfiDriverHealthStatusHealthy;
  if (EFI_ERROR(gHealthDriver->get_health_status(gHealthDriver, node->controller, node->child,
                                                 &state, nullptr, nullptr))) {
    return nullptr;
  }
  node->state = state;
  CHAR16 name[kControllerNameChars] = {};
  CHAR16* reported = nullptr;
  if (EFI_COMPONENT_NAME2_PROTOCOL* names = ComponentName(gHealthDriverHandle); names != nullptr) {
    char language[kLanguageChars];
    FirstLanguage(names->supported_languages, language);
    if (EFI_ERROR(names->get_controller_name(names, node->controller, node->child, language,
                                             &reported))) {
      reported = nullptr;
    }
  }
  if (reported != nullptr) {
    SPrintWide(name, std::size(name), u"%s", reported);
  } else {
    SPrintWide(name, std::size(name), u"Controller %x Child %x",
               reinterpret_cast<UINTN>(node->controller), reinterpret_cast<UINTN>(node->child));
  }
  if (StateText(state) == nullptr) return DuplicateString(name);
  return Row(name, state);
}

EFI_STATUS RepairDriversForPath(const EFI_DEVICE_PATH_PROTOCOL* path) {
  auto* remaining = const_cast<EFI_DEVICE_PATH_PROTOCOL*>(path);
  EFI_HANDLE device = nullptr;
  EFI_STATUS status =
      gBootServices->locate_device_path(&kDevicePathProtocolGuid, &remaining, &device);
  if (EFI_ERROR(status)) return status;
  EFI_DRIVER_HEALTH_PROTOCOL* driver = HealthDriverOf(device);
  if (driver == nullptr) return EFI_UNSUPPORTED;
  // Standard drivers publish the protocol on their own handle, not on the device's.
  void* interface = nullptr;
  EFI_DRIVER_HEALTH_PROTOCOL* health = driver;
  if (!EFI_ERROR(gBootServices->handle_protocol(device, &kDriverHealthProtocolGuid, &interface))) {
    health = static_cast<EFI_DRIVER_HEALTH_PROTOCOL*>(interface);
  }
  EFI_DRIVER_HEALTH_STATUS state = EfiDriverHealthStatusHealthy;
  EFI_HII_HANDLE form = nullptr;
  status = health->get_health_status(health, device, nullptr, &state, nullptr, &form);
  if (EFI_ERROR(status)) return status;
  void* browser = nullptr;
  status = gBootServices->locate_protocol(&kFormBrowser2ProtocolGuid, nullptr, &browser);
  if (EFI_ERROR(status)) return status;
  if (state == EfiDriverHealthStatusRepairRequired &&
      EFI_ERROR(health->repair(health, device, nullptr, nullptr))) {
    return EFI_UNSUPPORTED;
  }
  if (EFI_ERROR(health->get_health_status(health, device, nullptr, &state, nullptr, nullptr)) ||
      state != EfiDriverHealthStatusHealthy) {
    return EFI_UNSUPPORTED;
  }
  return EFI_SUCCESS;
}
