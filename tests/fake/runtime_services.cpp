// The runtime services table of the fake firmware: variables, time and reset.
#include "tests/fake/fake_firmware.h"

namespace {

EFI_STATUS EFIAPI GetTime(EFI_TIME* time, EFI_TIME_CAPABILITIES* capabilities) {
  return FakeFirmware::Current().GetTime(time, capabilities);
}
EFI_STATUS EFIAPI SetTime(const EFI_TIME* time) { return FakeFirmware::Current().SetTime(time); }
EFI_STATUS EFIAPI GetWakeupTime(BOOLEAN* enabled, BOOLEAN* pending, EFI_TIME* time) {
  return FakeFirmware::Current().GetWakeupTime(enabled, pending, time);
}
EFI_STATUS EFIAPI SetWakeupTime(BOOLEAN enable, const EFI_TIME* time) {
  return FakeFirmware::Current().SetWakeupTime(enable, time);
}
// The driver stays in boot services; it never switches to virtual addresses.
EFI_STATUS EFIAPI SetVirtualAddressMap(UINTN, UINTN, uint32_t, EFI_MEMORY_DESCRIPTOR*) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI ConvertPointer(UINTN, void**) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI GetVariable(const CHAR16* name, const EFI_GUID* guid, uint32_t* attributes,
                              UINTN* size, void* data) {
  return FakeFirmware::Current().variables().GetVariable(name, guid, attributes, size, data);
}
EFI_STATUS EFIAPI GetNextVariableName(UINTN* size, CHAR16* name, EFI_GUID* guid) {
  return FakeFirmware::Current().variables().GetNextVariableName(size, name, guid);
}
EFI_STATUS EFIAPI SetVariable(const CHAR16* name, const EFI_GUID* guid, uint32_t attributes,
                              UINTN size, const void* data) {
  return FakeFirmware::Current().variables().SetVariable(name, guid, attributes, size, data);
}
EFI_STATUS EFIAPI GetNextHighMonotonicCount(uint32_t* count) {
  if (count == nullptr) return EFI_INVALID_PARAMETER;
  *count = 0;
  return EFI_SUCCESS;
}
void EFIAPI ResetSystem(EFI_RESET_TYPE type, EFI_STATUS status, UINTN size, const void* data) {
  FakeFirmware::Current().ResetSystem(type, status, size, data);
}
EFI_STATUS EFIAPI UpdateCapsule(EFI_CAPSULE_HEADER**, UINTN, EFI_PHYSICAL_ADDRESS) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI QueryCapsuleCapabilities(EFI_CAPSULE_HEADER**, UINTN, uint64_t*,
                                           EFI_RESET_TYPE*) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI QueryVariableInfo(uint32_t attributes, uint64_t* maximum_storage,
                                    uint64_t* remaining_storage, uint64_t* maximum_size) {
  return FakeFirmware::Current().variables().QueryVariableInfo(attributes, maximum_storage,
                                                               remaining_storage, maximum_size);
}

}  // namespace

void FillRuntimeServices(EFI_RUNTIME_SERVICES& table) {
  table.hdr = {EFI_RUNTIME_SERVICES_SIGNATURE, EFI_SPECIFICATION_VERSION, sizeof(table), 0, 0};
  table.get_time = GetTime;
  table.set_time = SetTime;
  table.get_wakeup_time = GetWakeupTime;
  table.set_wakeup_time = SetWakeupTime;
  table.set_virtual_address_map = SetVirtualAddressMap;
  table.convert_pointer = ConvertPointer;
  table.get_variable = GetVariable;
  table.get_next_variable_name = GetNextVariableName;
  table.set_variable = SetVariable;
  table.get_next_high_monotonic_count = GetNextHighMonotonicCount;
  table.reset_system = ResetSystem;
  table.update_capsule = UpdateCapsule;
  table.query_capsule_capabilities = QueryCapsuleCapabilities;
  table.query_variable_info = QueryVariableInfo;
}
