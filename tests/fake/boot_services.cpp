// The boot services table and the DXE services table of the fake firmware. Each entry hands its
// call to the part of the fake that serves it.
#include <cstring>

#include "tests/fake/fake_firmware.h"
#include "tests/fake/violation.h"
#include "uefi/configuration_table.h"

namespace {

constexpr uint32_t kFakeFirmwareRevision = 0x00010000;

FakeFirmware& Live(const char* service) {
  FakeFirmware& firmware = FakeFirmware::Current();
  firmware.CheckBootServicesLive(service);
  return firmware;
}

EFI_TPL EFIAPI RaiseTpl(EFI_TPL new_tpl) { return Live("RaiseTPL").events().RaiseTpl(new_tpl); }
void EFIAPI RestoreTpl(EFI_TPL old_tpl) { Live("RestoreTPL").events().RestoreTpl(old_tpl); }

EFI_STATUS EFIAPI AllocatePages(EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE memory_type, UINTN pages,
                                EFI_PHYSICAL_ADDRESS* memory) {
  FakeFirmware& firmware = Live("AllocatePages");
  firmware.events().CheckTplAtMost("AllocatePages", TPL_NOTIFY);
  return firmware.pool().AllocatePages(type, memory_type, pages, memory);
}
EFI_STATUS EFIAPI FreePages(EFI_PHYSICAL_ADDRESS memory, UINTN pages) {
  FakeFirmware& firmware = Live("FreePages");
  firmware.events().CheckTplAtMost("FreePages", TPL_NOTIFY);
  return firmware.pool().FreePages(memory, pages);
}
EFI_STATUS EFIAPI GetMemoryMap(UINTN* size, EFI_MEMORY_DESCRIPTOR* map, UINTN* key,
                               UINTN* descriptor_size, uint32_t* descriptor_version) {
  return Live("GetMemoryMap").GetMemoryMap(size, map, key, descriptor_size, descriptor_version);
}
EFI_STATUS EFIAPI AllocatePool(EFI_MEMORY_TYPE type, UINTN size, void** buffer) {
  FakeFirmware& firmware = Live("AllocatePool");
  firmware.events().CheckTplAtMost("AllocatePool", TPL_NOTIFY);
  return firmware.pool().AllocatePool(type, size, buffer);
}
EFI_STATUS EFIAPI FreePool(void* buffer) {
  FakeFirmware& firmware = Live("FreePool");
  firmware.events().CheckTplAtMost("FreePool", TPL_NOTIFY);
  return firmware.pool().FreePool(buffer);
}

EFI_STATUS EFIAPI CreateEvent(uint32_t type, EFI_TPL tpl, EFI_EVENT_NOTIFY function, void* context,
                              EFI_EVENT* event) {
  return Live("CreateEvent").events().CreateEvent(type, tpl, function, context, nullptr, event);
}
EFI_STATUS EFIAPI CreateEventEx(uint32_t type, EFI_TPL tpl, EFI_EVENT_NOTIFY function,
                                const void* context, const EFI_GUID* group, EFI_EVENT* event) {
  return Live("CreateEventEx").events().CreateEvent(type, tpl, function, context, group, event);
}
EFI_STATUS EFIAPI SetTimer(EFI_EVENT event, EFI_TIMER_DELAY type, uint64_t trigger_time) {
  return Live("SetTimer").events().SetTimer(event, type, trigger_time);
}
EFI_STATUS EFIAPI WaitForEvent(UINTN count, EFI_EVENT* events, UINTN* index) {
  return Live("WaitForEvent").events().WaitForEvent(count, events, index);
}
EFI_STATUS EFIAPI SignalEvent(EFI_EVENT event) {
  return Live("SignalEvent").events().SignalEvent(event);
}
EFI_STATUS EFIAPI CloseEvent(EFI_EVENT event) {
  return Live("CloseEvent").events().CloseEvent(event);
}
EFI_STATUS EFIAPI CheckEvent(EFI_EVENT event) {
  return Live("CheckEvent").events().CheckEvent(event);
}

EFI_STATUS EFIAPI InstallProtocolInterface(EFI_HANDLE* handle, const EFI_GUID* protocol,
                                           EFI_INTERFACE_TYPE type, void* interface) {
  return Live("InstallProtocolInterface")
      .protocols()
      .InstallProtocolInterface(handle, protocol, type, interface);
}
EFI_STATUS EFIAPI ReinstallProtocolInterface(EFI_HANDLE handle, const EFI_GUID* protocol,
                                             void* old_interface, void* new_interface) {
  return Live("ReinstallProtocolInterface")
      .protocols()
      .ReinstallProtocolInterface(handle, protocol, old_interface, new_interface);
}
EFI_STATUS EFIAPI UninstallProtocolInterface(EFI_HANDLE handle, const EFI_GUID* protocol,
                                             void* interface) {
  return Live("UninstallProtocolInterface")
      .protocols()
      .UninstallProtocolInterface(handle, protocol, interface);
}
EFI_STATUS EFIAPI HandleProtocol(EFI_HANDLE handle, const EFI_GUID* protocol, void** interface) {
  return Live("HandleProtocol").protocols().HandleProtocol(handle, protocol, interface);
}
EFI_STATUS EFIAPI RegisterProtocolNotify(const EFI_GUID* protocol, EFI_EVENT event,
                                         void** registration) {
  return Live("RegisterProtocolNotify")
      .protocols()
      .RegisterProtocolNotify(protocol, event, registration);
}
EFI_STATUS EFIAPI LocateHandle(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID* protocol, void* key,
                               UINTN* size, EFI_HANDLE* buffer) {
  return Live("LocateHandle").protocols().LocateHandle(type, protocol, key, size, buffer);
}
EFI_STATUS EFIAPI LocateDevicePath(const EFI_GUID* protocol, EFI_DEVICE_PATH_PROTOCOL** path,
                                   EFI_HANDLE* device) {
  return Live("LocateDevicePath").protocols().LocateDevicePath(protocol, path, device);
}
EFI_STATUS EFIAPI InstallConfigurationTable(const EFI_GUID* guid, void* table) {
  return Live("InstallConfigurationTable").InstallConfigurationTable(guid, table);
}

EFI_STATUS EFIAPI LoadImage(BOOLEAN boot_policy, EFI_HANDLE parent, EFI_DEVICE_PATH_PROTOCOL* path,
                            void* source, UINTN source_size, EFI_HANDLE* image) {
  return Live("LoadImage")
      .images()
      .LoadImage(boot_policy, parent, path, source, source_size, image);
}
EFI_STATUS EFIAPI StartImage(EFI_HANDLE image, UINTN* exit_data_size, CHAR16** exit_data) {
  return Live("StartImage").images().StartImage(image, exit_data_size, exit_data);
}
EFI_STATUS EFIAPI Exit(EFI_HANDLE image, EFI_STATUS status, UINTN, CHAR16*) {
  return Live("Exit").images().Exit(image, status);
}
EFI_STATUS EFIAPI UnloadImage(EFI_HANDLE image) {
  return Live("UnloadImage").images().UnloadImage(image);
}
EFI_STATUS EFIAPI ExitBootServices(EFI_HANDLE image, UINTN map_key) {
  return Live("ExitBootServices").ExitBootServices(image, map_key);
}

EFI_STATUS EFIAPI GetNextMonotonicCount(uint64_t* count) {
  if (count == nullptr) return EFI_INVALID_PARAMETER;
  *count = Live("GetNextMonotonicCount").NextMonotonicCount();
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Stall(UINTN microseconds) {
  Live("Stall").events().Stall(microseconds);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI SetWatchdogTimer(UINTN, uint64_t, UINTN, CHAR16*) {
  Live("SetWatchdogTimer");
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ConnectController(EFI_HANDLE controller, EFI_HANDLE*, EFI_DEVICE_PATH_PROTOCOL*,
                                    BOOLEAN recursive) {
  return Live("ConnectController").ConnectController(controller, recursive);
}
EFI_STATUS EFIAPI DisconnectController(EFI_HANDLE controller, EFI_HANDLE, EFI_HANDLE) {
  return Live("DisconnectController").DisconnectController(controller);
}

EFI_STATUS EFIAPI OpenProtocol(EFI_HANDLE handle, const EFI_GUID* protocol, void** interface,
                               EFI_HANDLE agent, EFI_HANDLE controller, uint32_t attributes) {
  return Live("OpenProtocol")
      .protocols()
      .OpenProtocol(handle, protocol, interface, agent, controller, attributes);
}
EFI_STATUS EFIAPI CloseProtocol(EFI_HANDLE handle, const EFI_GUID* protocol, EFI_HANDLE agent,
                                EFI_HANDLE controller) {
  return Live("CloseProtocol").protocols().CloseProtocol(handle, protocol, agent, controller);
}
EFI_STATUS EFIAPI OpenProtocolInformation(EFI_HANDLE handle, const EFI_GUID* protocol,
                                          EFI_OPEN_PROTOCOL_INFORMATION_ENTRY** entries,
                                          UINTN* count) {
  return Live("OpenProtocolInformation")
      .protocols()
      .OpenProtocolInformation(handle, protocol, entries, count);
}
EFI_STATUS EFIAPI ProtocolsPerHandle(EFI_HANDLE handle, EFI_GUID*** buffer, UINTN* count) {
  return Live("ProtocolsPerHandle").protocols().ProtocolsPerHandle(handle, buffer, count);
}
EFI_STATUS EFIAPI LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID* protocol,
                                     void* key, UINTN* count, EFI_HANDLE** buffer) {
  return Live("LocateHandleBuffer")
      .protocols()
      .LocateHandleBuffer(type, protocol, key, count, buffer);
}
EFI_STATUS EFIAPI LocateProtocol(const EFI_GUID* protocol, void* registration, void** interface) {
  return Live("LocateProtocol").protocols().LocateProtocol(protocol, registration, interface);
}

// The argument list of the multiple-interface calls: (GUID, interface) pairs up to a null GUID.
std::vector<std::pair<const EFI_GUID*, void*>> TakePairs(__builtin_ms_va_list& arguments) {
  std::vector<std::pair<const EFI_GUID*, void*>> pairs;
  for (;;) {
    const EFI_GUID* guid = __builtin_va_arg(arguments, const EFI_GUID*);
    if (guid == nullptr) return pairs;
    void* interface = __builtin_va_arg(arguments, void*);
    pairs.emplace_back(guid, interface);
  }
}

EFI_STATUS EFIAPI InstallMultipleProtocolInterfaces(EFI_HANDLE* handle, ...) {
  FakeFirmware& firmware = Live("InstallMultipleProtocolInterfaces");
  __builtin_ms_va_list arguments;
  __builtin_ms_va_start(arguments, handle);
  const auto pairs = TakePairs(arguments);
  __builtin_ms_va_end(arguments);
  return firmware.protocols().InstallMultiple(handle, pairs);
}
EFI_STATUS EFIAPI UninstallMultipleProtocolInterfaces(EFI_HANDLE handle, ...) {
  FakeFirmware& firmware = Live("UninstallMultipleProtocolInterfaces");
  __builtin_ms_va_list arguments;
  __builtin_ms_va_start(arguments, handle);
  const auto pairs = TakePairs(arguments);
  __builtin_ms_va_end(arguments);
  return firmware.protocols().UninstallMultiple(handle, pairs);
}

EFI_STATUS EFIAPI CalculateCrc32(const void* data, UINTN size, uint32_t* crc) {
  Live("CalculateCrc32");
  if (data == nullptr || size == 0 || crc == nullptr) return EFI_INVALID_PARAMETER;
  *crc = Crc32(data, size);
  return EFI_SUCCESS;
}
void EFIAPI CopyMem(void* destination, const void* source, UINTN length) {
  Live("CopyMem");
  if (length != 0) std::memmove(destination, source, length);
}
void EFIAPI SetMem(void* buffer, UINTN size, uint8_t value) {
  Live("SetMem");
  if (size != 0) std::memset(buffer, value, size);
}

// A table entry of type F that refuses its call.
template <typename F>
struct REFUSE;
template <typename... ARGUMENTS>
struct REFUSE<EFI_STATUS(EFIAPI*)(ARGUMENTS...)> {
  static EFI_STATUS EFIAPI Call(ARGUMENTS...) { return EFI_UNSUPPORTED; }
};

EFI_STATUS EFIAPI Dispatch() { return EFI_NOT_FOUND; }  // Nothing is waiting for dispatch.
EFI_STATUS EFIAPI ProcessFirmwareVolume(const void* header, UINTN size, EFI_HANDLE* handle) {
  return Live("ProcessFirmwareVolume").ProcessFirmwareVolume(header, size, handle);
}

// The runtime services live in their own file.
}  // namespace

void FillRuntimeServices(EFI_RUNTIME_SERVICES& table);

void FakeFirmware::BuildTables() {
  EFI_BOOT_SERVICES& bs = boot_services_;
  bs.hdr = {EFI_BOOT_SERVICES_SIGNATURE, EFI_SPECIFICATION_VERSION, sizeof(bs), 0, 0};
  bs.raise_tpl = RaiseTpl;
  bs.restore_tpl = RestoreTpl;
  bs.allocate_pages = AllocatePages;
  bs.free_pages = FreePages;
  bs.get_memory_map = ::GetMemoryMap;
  bs.allocate_pool = AllocatePool;
  bs.free_pool = FreePool;
  bs.create_event = CreateEvent;
  bs.set_timer = SetTimer;
  bs.wait_for_event = WaitForEvent;
  bs.signal_event = SignalEvent;
  bs.close_event = CloseEvent;
  bs.check_event = CheckEvent;
  bs.install_protocol_interface = InstallProtocolInterface;
  bs.reinstall_protocol_interface = ReinstallProtocolInterface;
  bs.uninstall_protocol_interface = UninstallProtocolInterface;
  bs.handle_protocol = HandleProtocol;
  bs.register_protocol_notify = RegisterProtocolNotify;
  bs.locate_handle = LocateHandle;
  bs.locate_device_path = LocateDevicePath;
  bs.install_configuration_table = ::InstallConfigurationTable;
  bs.load_image = LoadImage;
  bs.start_image = StartImage;
  bs.exit = Exit;
  bs.unload_image = UnloadImage;
  bs.exit_boot_services = ::ExitBootServices;
  bs.get_next_monotonic_count = GetNextMonotonicCount;
  bs.stall = Stall;
  bs.set_watchdog_timer = SetWatchdogTimer;
  bs.connect_controller = ::ConnectController;
  bs.disconnect_controller = ::DisconnectController;
  bs.open_protocol = OpenProtocol;
  bs.close_protocol = CloseProtocol;
  bs.open_protocol_information = OpenProtocolInformation;
  bs.protocols_per_handle = ProtocolsPerHandle;
  bs.locate_handle_buffer = LocateHandleBuffer;
  bs.locate_protocol = LocateProtocol;
  bs.install_multiple_protocol_interfaces = InstallMultipleProtocolInterfaces;
  bs.uninstall_multiple_protocol_interfaces = UninstallMultipleProtocolInterfaces;
  bs.calculate_crc32 = CalculateCrc32;
  bs.copy_mem = CopyMem;
  bs.set_mem = SetMem;
  bs.create_event_ex = CreateEventEx;

  FillRuntimeServices(runtime_services_);

  // Only the dispatcher calls are served; the memory and I/O space services refuse.
  EFI_DXE_SERVICES& dxe = dxe_services_;
  dxe.hdr = {DXE_SERVICES_SIGNATURE, EFI_SPECIFICATION_VERSION, sizeof(dxe), 0, 0};
  dxe.add_memory_space = REFUSE<EFI_ADD_MEMORY_SPACE>::Call;
  dxe.allocate_memory_space = REFUSE<EFI_ALLOCATE_MEMORY_SPACE>::Call;
  dxe.free_memory_space = REFUSE<EFI_FREE_MEMORY_SPACE>::Call;
  dxe.remove_memory_space = REFUSE<EFI_REMOVE_MEMORY_SPACE>::Call;
  dxe.get_memory_space_descriptor = REFUSE<EFI_GET_MEMORY_SPACE_DESCRIPTOR>::Call;
  dxe.set_memory_space_attributes = REFUSE<EFI_SET_MEMORY_SPACE_ATTRIBUTES>::Call;
  dxe.get_memory_space_map = REFUSE<EFI_GET_MEMORY_SPACE_MAP>::Call;
  dxe.add_io_space = REFUSE<EFI_ADD_IO_SPACE>::Call;
  dxe.allocate_io_space = REFUSE<EFI_ALLOCATE_IO_SPACE>::Call;
  dxe.free_io_space = REFUSE<EFI_FREE_IO_SPACE>::Call;
  dxe.remove_io_space = REFUSE<EFI_REMOVE_IO_SPACE>::Call;
  dxe.get_io_space_descriptor = REFUSE<EFI_GET_IO_SPACE_DESCRIPTOR>::Call;
  dxe.get_io_space_map = REFUSE<EFI_GET_IO_SPACE_MAP>::Call;
  dxe.dispatch = Dispatch;
  dxe.schedule = REFUSE<EFI_SCHEDULE>::Call;
  dxe.trust = REFUSE<EFI_TRUST>::Call;
  dxe.process_firmware_volume = ::ProcessFirmwareVolume;
  dxe.set_memory_space_capabilities = REFUSE<EFI_SET_MEMORY_SPACE_CAPABILITIES>::Call;

  static CHAR16 vendor[] = u"Foyer fake firmware";
  system_table_.hdr = {EFI_SYSTEM_TABLE_SIGNATURE, EFI_SPECIFICATION_VERSION, sizeof(system_table_),
                       0, 0};
  system_table_.firmware_vendor = vendor;
  system_table_.firmware_revision = kFakeFirmwareRevision;
  system_table_.boot_services = &boot_services_;
  system_table_.runtime_services = &runtime_services_;
  configuration_tables_.reserve(16);
  InstallConfigurationTable(&kDxeServicesTableGuid, &dxe_services_);
}
