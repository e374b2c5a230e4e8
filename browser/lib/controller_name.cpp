#include "browser/lib/controller_name.h"

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "uefi/block_io.h"
#include "uefi/component_name.h"

namespace {

struct NAME_QUERY {
  const EFI_GUID* protocol;
  const char* language;
};
constexpr NAME_QUERY kNameQueries[] = {
    {&kComponentName2ProtocolGuid, "en-US"},
    {&kComponentName2ProtocolGuid, "en"},
    {&kComponentNameProtocolGuid, "eng"},
};

bool AskDriver(EFI_HANDLE driver, EFI_HANDLE controller, EFI_HANDLE child, CHAR16** name) {
  for (const NAME_QUERY& query : kNameQueries) {
    EFI_COMPONENT_NAME_PROTOCOL* component_name = nullptr;
    if (EFI_ERROR(gBootServices->handle_protocol(driver, query.protocol,
                                                 reinterpret_cast<void**>(&component_name)))) {
      continue;
    }
    if (!EFI_ERROR(component_name->get_controller_name(component_name, controller, child,
                                                       query.language, name))) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool GetControllerName(EFI_HANDLE controller, EFI_HANDLE child, CHAR16** name,
                       bool* child_matched) {
  EFI_GUID** protocols = nullptr;
  UINTN protocol_count = 0;
  if (EFI_ERROR(gBootServices->protocols_per_handle(controller, &protocols, &protocol_count))) {
    return false;
  }
  const PoolPtr<EFI_GUID*> owned_protocols(protocols);
  if (child_matched != nullptr) *child_matched = false;
  for (UINTN p = 0; p < protocol_count; ++p) {
    // Disk I/O sits on every block device; its opener is not the controller's own driver.
    if (*protocols[p] == kDiskIoProtocolGuid) continue;
    EFI_OPEN_PROTOCOL_INFORMATION_ENTRY* entries = nullptr;
    UINTN entry_count = 0;
    if (EFI_ERROR(gBootServices->open_protocol_information(controller, protocols[p], &entries,
                                                           &entry_count))) {
      continue;
    }
    const PoolPtr<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> owned_entries(entries);
    for (UINTN e = 0; e < entry_count; ++e) {
      const bool by_driver = (entries[e].attributes & EFI_OPEN_PROTOCOL_BY_DRIVER) != 0;
      const bool by_child = child != nullptr &&
                            (entries[e].attributes & EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER) != 0 &&
                            entries[e].controller_handle == child;
      if (!by_driver && !by_child) continue;
      if (by_child && child_matched != nullptr) *child_matched = true;
      if (AskDriver(entries[e].agent_handle, controller, child, name)) return true;
    }
  }
  return false;
}
