#include "reference-board/loader/variable_shadow.h"

#include "uefi/global_variable.h"

namespace {

constexpr EFI_GUID kShadowGuid = {
    0x5C4F2B8E, 0x31D7, 0x4A6B, {0x9E, 0x05, 0x7A, 0xC1, 0x38, 0xD2, 0x64, 0xF9}};

constexpr const CHAR16* kShadowedNames[] = {kTimeoutVariable, kPlatformLangVariable,
                                            kPlatformLangCodesVariable, kBootOptionSupportVariable,
                                            kOsIndicationsSupportedVariable};

EFI_SYSTEM_TABLE* gShadowedSystemTable = nullptr;
EFI_GET_VARIABLE gStockGetVariable = nullptr;
EFI_SET_VARIABLE gStockSetVariable = nullptr;
EFI_EVENT gExitBootServicesEvent = nullptr;

bool SameName(const CHAR16* a, const CHAR16* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

bool IsShadowed(const CHAR16* name, const EFI_GUID* guid) {
  if (name == nullptr || guid == nullptr || !(*guid == kGlobalVariableGuid)) return false;
  for (const CHAR16* shadowed : kShadowedNames) {
    if (SameName(name, shadowed)) return true;
  }
  return false;
}

// A shadowed variable reads from the board's copy and, until the product wrote one, from the
// stock firmware's value.
EFI_STATUS EFIAPI ShadowGetVariable(const CHAR16* name, const EFI_GUID* guid, uint32_t* attributes,
                                    UINTN* size, void* data) {
  if (!IsShadowed(name, guid)) return gStockGetVariable(name, guid, attributes, size, data);
  const EFI_STATUS status = gStockGetVariable(name, &kShadowGuid, attributes, size, data);
  if (status != EFI_NOT_FOUND) return status;
  return gStockGetVariable(name, guid, attributes, size, data);
}

EFI_STATUS EFIAPI ShadowSetVariable(const CHAR16* name, const EFI_GUID* guid, uint32_t attributes,
                                    UINTN size, const void* data) {
  if (!IsShadowed(name, guid)) return gStockSetVariable(name, guid, attributes, size, data);
  return gStockSetVariable(name, &kShadowGuid, attributes, size, data);
}

void SetVariableServices(EFI_GET_VARIABLE get, EFI_SET_VARIABLE set) {
  EFI_RUNTIME_SERVICES* runtime = gShadowedSystemTable->runtime_services;
  runtime->get_variable = get;
  runtime->set_variable = set;
  runtime->hdr.crc32 = 0;
  uint32_t crc = 0;
  gShadowedSystemTable->boot_services->calculate_crc32(runtime, runtime->hdr.header_size, &crc);
  runtime->hdr.crc32 = crc;
}

// At ExitBootServices no boot service may be called, so the table's checksum is computed from
// the stock pointers, which give it back exactly the value it had before the shadow.
void EFIAPI OnExitBootServices(EFI_EVENT event, void* context) {
  EFI_RUNTIME_SERVICES* runtime = gShadowedSystemTable->runtime_services;
  runtime->get_variable = gStockGetVariable;
  runtime->set_variable = gStockSetVariable;
  runtime->hdr.crc32 = *static_cast<const uint32_t*>(context);
}

uint32_t gStockTableCrc = 0;

}  // namespace

void ShadowPlatformVariables(EFI_SYSTEM_TABLE* system_table) {
  if (gShadowedSystemTable != nullptr) return;
  gShadowedSystemTable = system_table;
  EFI_RUNTIME_SERVICES* runtime = system_table->runtime_services;
  gStockGetVariable = runtime->get_variable;
  gStockSetVariable = runtime->set_variable;
  gStockTableCrc = runtime->hdr.crc32;
  if (EFI_ERROR(system_table->boot_services->create_event(EVT_SIGNAL_EXIT_BOOT_SERVICES, TPL_NOTIFY,
                                                          OnExitBootServices, &gStockTableCrc,
                                                          &gExitBootServicesEvent))) {
    gShadowedSystemTable = nullptr;  // without the event the wrappers could outlive the loader
    return;
  }
  SetVariableServices(ShadowGetVariable, ShadowSetVariable);
}

void RestorePlatformVariables() {
  if (gShadowedSystemTable == nullptr) return;
  SetVariableServices(gStockGetVariable, gStockSetVariable);
  gShadowedSystemTable->boot_services->close_event(gExitBootServicesEvent);
  gShadowedSystemTable = nullptr;
}
