#include "tests/fuzz/fuzz_firmware.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "browser/engine/hii_protocols.h"
#include "browser/engine/setup_data.h"
#include "browser/engine/setup_data_validation.h"
#include "browser/lib/firmware_services.h"

namespace {

EFI_STATUS EFIAPI Allocate(EFI_MEMORY_TYPE, UINTN size, void** buffer) {
  *buffer = std::malloc(size == 0 ? 1 : size);
  return *buffer == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

EFI_STATUS EFIAPI Free(void* buffer) {
  std::free(buffer);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI LocateProtocol(const EFI_GUID*, void*, void** interface) {
  *interface = nullptr;
  return EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI HandleProtocol(EFI_HANDLE, const EFI_GUID*, void** interface) {
  *interface = nullptr;
  return EFI_UNSUPPORTED;
}

// An installed interface is taken and dropped; its handle is only a token.
EFI_STATUS EFIAPI InstallProtocolInterface(EFI_HANDLE* handle, const EFI_GUID*, EFI_INTERFACE_TYPE,
                                           void*) {
  static int token = 0;
  *handle = &token;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ReinstallProtocolInterface(EFI_HANDLE, const EFI_GUID*, void*, void*) {
  return EFI_SUCCESS;
}

// An event is a heap token, so that one never closed shows as a leak.
EFI_STATUS EFIAPI CreateEventEx(uint32_t, EFI_TPL, EFI_EVENT_NOTIFY, const void*, const EFI_GUID*,
                                EFI_EVENT* event) {
  *event = std::malloc(1);
  return *event == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

EFI_STATUS EFIAPI CloseEvent(EFI_EVENT event) {
  std::free(event);
  return EFI_SUCCESS;
}

// At most one variable value, answered for every name: without one, every setup value is read
// from the cache.
ByteSpan gVariableValue;
bool gHasVariable = false;

EFI_STATUS EFIAPI GetVariable(const CHAR16*, const EFI_GUID*, uint32_t* attributes, UINTN* size,
                              void* data) {
  if (!gHasVariable) return EFI_NOT_FOUND;
  if (attributes != nullptr) *attributes = 0;
  const bool fits = *size >= gVariableValue.size() && data != nullptr;
  *size = gVariableValue.size();
  if (!fits) return EFI_BUFFER_TOO_SMALL;
  if (!gVariableValue.empty()) std::memcpy(data, gVariableValue.data(), gVariableValue.size());
  return EFI_SUCCESS;
}
// Variables written by the code under test are dropped: the next read answers as before.
EFI_STATUS EFIAPI SetVariable(const CHAR16*, const EFI_GUID*, uint32_t, UINTN, const void*) {
  return EFI_SUCCESS;
}

constexpr uintptr_t kPackageListHandle = 0x1000;
ByteSpan gPackageList;

EFI_STATUS EFIAPI ListPackageLists(const EFI_HII_DATABASE_PROTOCOL*, uint8_t, const EFI_GUID*,
                                   UINTN* length, EFI_HII_HANDLE* handles) {
  if (gPackageList.empty()) return EFI_NOT_FOUND;
  const UINTN needed = sizeof(EFI_HII_HANDLE);
  const bool fits = *length >= needed && handles != nullptr;
  *length = needed;
  if (!fits) return EFI_BUFFER_TOO_SMALL;
  handles[0] = reinterpret_cast<EFI_HII_HANDLE>(kPackageListHandle);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ExportPackageLists(const EFI_HII_DATABASE_PROTOCOL*, EFI_HII_HANDLE handle,
                                     UINTN* length, EFI_HII_PACKAGE_LIST_HEADER* buffer) {
  if (gPackageList.empty() || handle != reinterpret_cast<EFI_HII_HANDLE>(kPackageListHandle)) {
    return EFI_NOT_FOUND;
  }
  const bool fits = *length >= gPackageList.size() && buffer != nullptr;
  *length = gPackageList.size();
  if (!fits) return EFI_BUFFER_TOO_SMALL;
  std::memcpy(buffer, gPackageList.data(), gPackageList.size());
  return EFI_SUCCESS;
}
// The package list belongs to a driver that installed no protocols.
constexpr uintptr_t kDriverHandle = 0x2000;

EFI_STATUS EFIAPI GetPackageListHandle(const EFI_HII_DATABASE_PROTOCOL*, EFI_HII_HANDLE handle,
                                       EFI_HANDLE* driver) {
  if (gPackageList.empty() || handle != reinterpret_cast<EFI_HII_HANDLE>(kPackageListHandle)) {
    return EFI_INVALID_PARAMETER;
  }
  *driver = reinterpret_cast<EFI_HANDLE>(kDriverHandle);
  return EFI_SUCCESS;
}

// A notification is a heap token, like an event; the database never calls it.
EFI_STATUS EFIAPI RegisterPackageNotify(const EFI_HII_DATABASE_PROTOCOL*, uint8_t, const EFI_GUID*,
                                        EFI_HII_DATABASE_NOTIFY, EFI_HII_DATABASE_NOTIFY_TYPE,
                                        EFI_HANDLE* handle) {
  *handle = std::malloc(1);
  return *handle == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

EFI_STATUS EFIAPI UnregisterPackageNotify(const EFI_HII_DATABASE_PROTOCOL*, EFI_HANDLE handle) {
  std::free(handle);
  return EFI_SUCCESS;
}
}  // namespace

EFI_HII_HANDLE UseFuzzPackageList(ByteSpan package_list) {
  static EFI_HII_DATABASE_PROTOCOL database = {};
  database.list_package_lists = ListPackageLists;
  database.export_package_lists = ExportPackageLists;
  database.register_package_notify = RegisterPackageNotify;
  database.unregister_package_notify = UnregisterPackageNotify;
  database.get_package_list_handle = GetPackageListHandle;
  gHiiDatabase = &database;
  gPackageList = package_list;
  return reinterpret_cast<EFI_HII_HANDLE>(kPackageListHandle);
}

void ForgetFuzzPackageList() {
  gPackageList = {};
  gHiiDatabase = nullptr;
}

namespace {
constexpr size_t kListHeaderSize = sizeof(EFI_HII_PACKAGE_LIST_HEADER);
constexpr size_t kListLengthOffset = sizeof(EFI_GUID);
constexpr size_t kPackageHeaderSize = sizeof(EFI_HII_PACKAGE_HEADER);
constexpr size_t kPackageTypeOffset = 3;

void PutLe24(uint8_t* at, size_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
  at[2] = static_cast<uint8_t>(value >> 16);
}
}  // namespace

std::vector<uint8_t> PackageListOfForms(ByteSpan forms) {
  const size_t size = forms.size();
  std::vector<uint8_t> list(kListHeaderSize + size + kPackageHeaderSize);
  if (size != 0) std::memcpy(list.data() + kListHeaderSize, forms.data(), size);
  PutLe24(list.data() + kListHeaderSize, size);
  uint8_t* end = list.data() + kListHeaderSize + size;
  PutLe24(end, kPackageHeaderSize);
  end[kPackageTypeOffset] = EFI_HII_PACKAGE_END;
  const auto length = static_cast<uint32_t>(list.size());
  std::memcpy(list.data() + kListLengthOffset, &length, sizeof(length));
  return list;
}

void UseFuzzVariable(ByteSpan value) {
  gVariableValue = value;
  gHasVariable = true;
}

void ForgetFuzzVariable() {
  gVariableValue = {};
  gHasVariable = false;
}

void UseFuzzFirmware() {
  static EFI_BOOT_SERVICES boot_services = {};
  boot_services.allocate_pool = Allocate;
  boot_services.free_pool = Free;
  boot_services.locate_protocol = LocateProtocol;
  boot_services.handle_protocol = HandleProtocol;
  boot_services.install_protocol_interface = InstallProtocolInterface;
  boot_services.reinstall_protocol_interface = ReinstallProtocolInterface;
  boot_services.create_event_ex = CreateEventEx;
  boot_services.close_event = CloseEvent;
  gBootServices = &boot_services;
  static EFI_RUNTIME_SERVICES runtime_services = {};
  runtime_services.get_variable = GetVariable;
  runtime_services.set_variable = SetVariable;
  gRuntimeServices = &runtime_services;
}

bool UseBuiltSetupData(const char* path, std::vector<uint8_t>* image) {
  static const std::vector<uint8_t> built = [path] {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    if (ValidateSetupData(ByteSpan(bytes)) != EFI_SUCCESS) bytes.clear();
    return bytes;
  }();
  // A copy each time: nothing one input did to the tables reaches the next one.
  *image = built;
  if (image->empty()) return false;
  gSetupTables.base = image->data();
  gSetupTables.size = image->size();
  return !EFI_ERROR(SetSetupDataPointers());
}
