/*
 * Stands in for the UEFI boot services, runtime services and HII database with small functions
 * over a few file-wide variables. UseFuzzFirmware fills the two service tables and points the
 * globals at them; the other Use functions choose what variable reads and package-list calls then
 * answer, and the Forget functions take that back. This state outlives one input, so it stays
 * until a later Use or Forget call replaces it. The single variable value and the package list are
 * only views of the caller's bytes, while the named store owns its values.
 */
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

// A request for 0 bytes still allocates one, because malloc(0) may return null and that would be
// reported as out of resources.
EFI_STATUS EFIAPI Allocate(EFI_MEMORY_TYPE, UINTN size, void** buffer) {
  *buffer = std::malloc(size == 0 ? 1 : size);
  return *buffer == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

EFI_STATUS EFIAPI Free(void* buffer) {
  std::free(buffer);
  return EFI_SUCCESS;
}

// The output is cleared as well as the call refused, so a caller that tests the pointer instead of
// the status also finds nothing.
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
  // Static, so that the address handed out as the handle stays valid after the return.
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

// Either one variable value, answered for every name, or a store of named variables: without
// either, every setup value is read from the cache.
ByteSpan gVariableValue;
// Kept apart from the value itself, so that an empty value still counts as a variable that exists
// with size 0.
bool gHasVariable = false;
std::vector<FUZZ_VARIABLE> gVariables;
// Likewise, a store with nothing in it is still a store: reads fail, but writes are kept.
bool gHasVariableStore = false;

// Both name and GUID must match. The result points into gVariables, so adding or erasing an entry
// makes it invalid.
FUZZ_VARIABLE* FindStored(const CHAR16* name, const EFI_GUID* guid) {
  for (FUZZ_VARIABLE& variable : gVariables) {
    if (variable.name == name && variable.guid == *guid) return &variable;
  }
  return nullptr;
}

// The store is asked first; the single value answers only without one, whatever the name, and with
// attributes 0. The size is in and out: for a stored value of 10 bytes and a buffer of 4, the
// caller gets EFI_BUFFER_TOO_SMALL and a size of 10, and can call again with enough room.
EFI_STATUS EFIAPI GetVariable(const CHAR16* name, const EFI_GUID* guid, uint32_t* attributes,
                              UINTN* size, void* data) {
  ByteSpan value = gVariableValue;
  uint32_t stored_attributes = 0;
  if (gHasVariableStore) {
    const FUZZ_VARIABLE* variable = FindStored(name, guid);
    if (variable == nullptr) return EFI_NOT_FOUND;
    value = ByteSpan(variable->value);
    stored_attributes = variable->attributes;
  } else if (!gHasVariable) {
    return EFI_NOT_FOUND;
  }
  if (attributes != nullptr) *attributes = stored_attributes;
  // Decided before the size is overwritten with the value's own, which would make the comparison
  // always true.
  const bool fits = *size >= value.size() && data != nullptr;
  *size = value.size();
  if (!fits) return EFI_BUFFER_TOO_SMALL;
  // An empty view may have a null pointer, which memcpy must not be given even for a length of 0.
  if (!value.empty()) std::memcpy(data, value.data(), value.size());
  return EFI_SUCCESS;
}

// With a store, a write replaces or adds the variable and an empty one deletes it, as NVRAM
// does; otherwise writes are dropped and the next read answers as before.
EFI_STATUS EFIAPI SetVariable(const CHAR16* name, const EFI_GUID* guid, uint32_t attributes,
                              UINTN size, const void* data) {
  if (!gHasVariableStore) return EFI_SUCCESS;
  FUZZ_VARIABLE* variable = FindStored(name, guid);
  // Attributes of 0 delete as well as a size of 0, and deleting what is not stored reports
  // EFI_NOT_FOUND.
  if (size == 0 || attributes == 0) {
    if (variable == nullptr) return EFI_NOT_FOUND;
    // The distance from the first element turns the pointer into an index. The entries behind it
    // move up, so the listing keeps its order.
    gVariables.erase(gVariables.begin() + (variable - gVariables.data()));
    return EFI_SUCCESS;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (variable == nullptr) {
    gVariables.push_back({name, *guid, attributes, {}});
    // Taken after the push, since that may move the whole vector. An existing variable is instead
    // rewritten in place and keeps its position in the listing.
    variable = &gVariables.back();
  }
  variable->attributes = attributes;
  variable->value.assign(bytes, bytes + size);
  return EFI_SUCCESS;
}

// The store's variables in order; an empty name starts the listing.
EFI_STATUS EFIAPI GetNextVariableName(UINTN* size, CHAR16* name, EFI_GUID* guid) {
  if (!gHasVariableStore) return EFI_NOT_FOUND;
  size_t next = 0;
  if (name[0] != 0) {
    const FUZZ_VARIABLE* previous = FindStored(name, guid);
    // The listing goes on from the name and GUID passed in, with no position kept between calls,
    // so that variable must still be in the store.
    if (previous == nullptr) return EFI_INVALID_PARAMETER;
    next = static_cast<size_t>(previous - gVariables.data()) + 1;
  }
  if (next >= gVariables.size()) return EFI_NOT_FOUND;
  const FUZZ_VARIABLE& variable = gVariables[next];
  // Counted in bytes with the terminator: a name of 4 characters needs (4 + 1) * 2 = 10.
  const UINTN needed = (variable.name.size() + 1) * sizeof(CHAR16);
  const bool fits = *size >= needed;
  *size = needed;
  // Name and GUID are still untouched here, so the caller can repeat the call with a larger buffer
  // and get the same variable.
  if (!fits) return EFI_BUFFER_TOO_SMALL;
  std::memcpy(name, variable.name.c_str(), needed);
  *guid = variable.guid;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI NoDevicePath(const EFI_GUID*, EFI_DEVICE_PATH_PROTOCOL**, EFI_HANDLE*) {
  return EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI NoHandles(EFI_LOCATE_SEARCH_TYPE, const EFI_GUID*, void*, UINTN* count,
                            EFI_HANDLE** buffer) {
  *count = 0;
  *buffer = nullptr;
  return EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI UninstallProtocolInterface(EFI_HANDLE, const EFI_GUID*, void*) {
  return EFI_SUCCESS;
}

// The CRC-32 of the standard (reflected, polynomial 0xEDB88320).
EFI_STATUS EFIAPI CalculateCrc32(const void* data, UINTN size, uint32_t* crc32) {
  constexpr uint32_t kPolynomial = 0xEDB88320;
  uint32_t crc = 0xFFFFFFFF;
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (UINTN i = 0; i < size; ++i) {
    crc ^= bytes[i];
    // Each round shifts out the lowest bit and folds in the polynomial when that bit was set. With
    // the start value of all ones and the final inversion, empty data gives 0.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) != 0 ? kPolynomial : 0);
  }
  *crc32 = ~crc;
  return EFI_SUCCESS;
}

// Only a token that is compared and never dereferenced here, as is the driver's handle below.
constexpr uintptr_t kPackageListHandle = 0x1000;
ByteSpan gPackageList;

// The type and GUID filters are ignored: the one list is reported to every caller. The length is
// in bytes, so one handle needs sizeof(EFI_HII_HANDLE), and a null array is answered with the size
// needed.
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

// Uses the same size exchange as GetVariable, and copies the whole list out, so the caller's
// changes to its buffer do not reach the held bytes.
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

// The handle is returned even for an empty list, but the database then reports no list under it.
// Database functions not set here stay null.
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

// Drops the view and the database pointer together; call it before the bytes given to
// UseFuzzPackageList go away.
void ForgetFuzzPackageList() {
  gPackageList = {};
  gHiiDatabase = nullptr;
}

namespace {
constexpr size_t kListHeaderSize = sizeof(EFI_HII_PACKAGE_LIST_HEADER);
constexpr size_t kListLengthOffset = sizeof(EFI_GUID);
constexpr size_t kPackageHeaderSize = sizeof(EFI_HII_PACKAGE_HEADER);
constexpr size_t kPackageTypeOffset = 3;

// Lowest byte first: 0x012345 is stored as 45 23 01. Bits above the 24th are lost, so the value
// must be below 0x1000000.
void PutLe24(uint8_t* at, size_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
  at[2] = static_cast<uint8_t>(value >> 16);
}
}  // namespace

// Lays out the list header, the forms and a bare end header in one buffer: 100 bytes of forms make
// 20 + 100 + 4 = 124. The buffer starts zeroed, so the list's GUID stays zero.
std::vector<uint8_t> PackageListOfForms(ByteSpan forms) {
  const size_t size = forms.size();
  std::vector<uint8_t> list(kListHeaderSize + size + kPackageHeaderSize);
  if (size != 0) std::memcpy(list.data() + kListHeaderSize, forms.data(), size);
  // Overwrites the first three bytes of the copied forms; the fourth, the package type, stays as
  // the input has it. For empty forms these bytes belong to the end header, which is written next
  // and so wins.
  PutLe24(list.data() + kListHeaderSize, size);
  uint8_t* end = list.data() + kListHeaderSize + size;
  PutLe24(end, kPackageHeaderSize);
  end[kPackageTypeOffset] = EFI_HII_PACKAGE_END;
  // The list's length covers everything, its own header and the end package included.
  const auto length = static_cast<uint32_t>(list.size());
  std::memcpy(list.data() + kListLengthOffset, &length, sizeof(length));
  return list;
}

void UseFuzzVariable(ByteSpan value) {
  // Clears a store left from before, which GetVariable would otherwise prefer to this value.
  ForgetFuzzVariable();
  gVariableValue = value;
  gHasVariable = true;
}

void UseFuzzVariables(std::vector<FUZZ_VARIABLE> variables) {
  ForgetFuzzVariable();
  gVariables = std::move(variables);
  gHasVariableStore = true;
}

const FUZZ_VARIABLE* FindFuzzVariable(const CHAR16* name, const EFI_GUID& guid) {
  // The pointer is good only until the next write or Forget call, since either may move or remove
  // the entry.
  return gHasVariableStore ? FindStored(name, &guid) : nullptr;
}

void ForgetFuzzVariable() {
  gVariableValue = {};
  gHasVariable = false;
  gVariables.clear();
  gHasVariableStore = false;
}

// The tables are static because the globals keep pointing at them after the return. Repeated calls
// only store the same pointers again, and services not listed here stay null.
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
  boot_services.uninstall_protocol_interface = UninstallProtocolInterface;
  boot_services.locate_device_path = NoDevicePath;
  boot_services.locate_handle_buffer = NoHandles;
  boot_services.calculate_crc32 = CalculateCrc32;
  gBootServices = &boot_services;
  static EFI_RUNTIME_SERVICES runtime_services = {};
  runtime_services.get_variable = GetVariable;
  runtime_services.set_variable = SetVariable;
  runtime_services.get_next_variable_name = GetNextVariableName;
  gRuntimeServices = &runtime_services;
}

bool UseBuiltSetupData(const char* path, std::vector<uint8_t>* image) {
  // Initialised on the first call only, so the file is read and validated once per process and
  // later calls reuse those bytes.
  static const std::vector<uint8_t> built = [path] {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    // A file that fails validation is treated like one that could not be read: both leave an empty
    // vector, which is the failure tested below.
    if (ValidateSetupData(ByteSpan(bytes)) != EFI_SUCCESS) bytes.clear();
    return bytes;
  }();
  // A copy each time: nothing one input did to the tables reaches the next one.
  *image = built;
  if (image->empty()) return false;
  // The tables point into the caller's vector, so it must not be resized or destroyed while they
  // are in use. Base and size are set before SetSetupDataPointers is called.
  gSetupTables.base = image->data();
  gSetupTables.size = image->size();
  return !EFI_ERROR(SetSetupDataPointers());
}
