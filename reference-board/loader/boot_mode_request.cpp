#include "reference-board/loader/boot_mode_request.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "reference-board/common/board_log.h"
#include "reference-board/common/handle_buffer.h"
#include "uefi/configuration_table.h"
#include "uefi/hob.h"
#include "uefi/loaded_image.h"
#include "uefi/platform_flash.h"
#include "uefi/simple_file_system.h"

namespace {

constexpr std::u16string_view kBootModeSwitch = u"board-boot-mode=";
constexpr std::u16string_view kCapsuleSwitch = u"board-capsule=";
constexpr std::u16string_view kHexPrefix = u"0x";
constexpr size_t kMaxNameLength = 64;
constexpr uint64_t kFileEnd = ~uint64_t{0};
// The capsule header states the whole size in 32 bits.
constexpr uint64_t kMaxCapsuleBytes = 0x40000000;
// A list longer than this is not the platform's; the loader leaves it alone.
constexpr size_t kMaxHobs = 4096;
// The capsule and the list must outlive the loader and stay where the HOB says: pool of a type
// that nobody frees at the end of the boot phase.
constexpr EFI_MEMORY_TYPE kKeptMemory = EfiRuntimeServicesData;

struct BOOT_MODE_REQUEST {
  std::optional<EFI_BOOT_MODE> boot_mode;
  std::u16string_view capsule_name;
};

std::u16string_view CommandLine(EFI_HANDLE image, EFI_BOOT_SERVICES* boot_services) {
  EFI_LOADED_IMAGE_PROTOCOL* loaded = nullptr;
  if (EFI_ERROR(boot_services->handle_protocol(image, &kLoadedImageProtocolGuid,
                                               reinterpret_cast<void**>(&loaded))) ||
      loaded->load_options == nullptr) {
    return {};
  }
  std::u16string_view line(static_cast<const char16_t*>(loaded->load_options),
                           loaded->load_options_size / sizeof(char16_t));
  const size_t end = line.find(u'\0');
  return end == std::u16string_view::npos ? line : line.substr(0, end);
}

// The text after `name` up to the next space; nothing when the line lacks the word.
std::optional<std::u16string_view> WordValue(std::u16string_view line, std::u16string_view name) {
  for (size_t at = line.find(name); at != std::u16string_view::npos; at = line.find(name, at + 1)) {
    if (at != 0 && line[at - 1] != u' ') continue;
    std::u16string_view value = line.substr(at + name.size());
    return value.substr(0, value.find(u' '));
  }
  return std::nullopt;
}

std::optional<EFI_BOOT_MODE> ParseNumber(std::u16string_view text) {
  uint32_t base = 10;
  if (text.starts_with(kHexPrefix)) {
    base = 16;
    text.remove_prefix(kHexPrefix.size());
  }
  if (text.empty() || text.size() > 8) return std::nullopt;
  EFI_BOOT_MODE value = 0;
  for (char16_t c : text) {
    uint32_t digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (base == 16 && c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (base == 16 && c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      return std::nullopt;
    }
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
  }
  return value;
}

BOOT_MODE_REQUEST ParseRequest(std::u16string_view line) {
  BOOT_MODE_REQUEST request;
  if (const auto mode = WordValue(line, kBootModeSwitch)) {
    request.boot_mode = ParseNumber(*mode);
    if (!request.boot_mode) BoardLog("boot mode request: the boot mode is not a number");
  }
  if (const auto name = WordValue(line, kCapsuleSwitch)) request.capsule_name = *name;
  return request;
}

// The GUID of the update capsule's header, as the product expects it.
EFI_GUID UpdateCapsuleGuid(EFI_RUNTIME_SERVICES* runtime) {
  EFI_GUID guid{};
  EFI_GUID vendor = kUpdateCapsuleVariableGuid;
  UINTN size = sizeof(guid);
  if (EFI_ERROR(runtime->get_variable(kUpdateCapsuleVariable, &vendor, nullptr, &size, &guid)) ||
      size != sizeof(guid)) {
    return kDefaultUpdateCapsuleGuid;
  }
  return guid;
}

// One opened file as the update capsule that holds it, in kept pool memory: the capsule header,
// then the file's bytes. nullptr when it cannot be read.
void* ReadUpdateCapsule(EFI_SYSTEM_TABLE* system_table, EFI_FILE_PROTOCOL* file, UINTN* size) {
  EFI_BOOT_SERVICES* boot_services = system_table->boot_services;
  uint64_t length = 0;
  if (EFI_ERROR(file->set_position(file, kFileEnd)) ||
      EFI_ERROR(file->get_position(file, &length)) || EFI_ERROR(file->set_position(file, 0)) ||
      length == 0 || length > kMaxCapsuleBytes) {
    return nullptr;
  }
  const EFI_CAPSULE_HEADER header = {
      .capsule_guid = UpdateCapsuleGuid(system_table->runtime_services),
      .header_size = sizeof(EFI_CAPSULE_HEADER),
      .flags = CAPSULE_FLAGS_PERSIST_ACROSS_RESET,
      .capsule_image_size = static_cast<uint32_t>(sizeof(EFI_CAPSULE_HEADER) + length)};
  uint8_t* buffer = nullptr;
  if (EFI_ERROR(boot_services->allocate_pool(kKeptMemory, header.capsule_image_size,
                                             reinterpret_cast<void**>(&buffer)))) {
    return nullptr;
  }
  std::memcpy(buffer, &header, sizeof(header));
  UINTN read = length;
  if (EFI_ERROR(file->read(file, &read, buffer + sizeof(header))) || read != length) {
    boot_services->free_pool(buffer);
    return nullptr;
  }
  *size = header.capsule_image_size;
  return buffer;
}

// Looks for the named file in the root folder of every file-system volume; the first one read
// wins.
void* ReadCapsuleFile(EFI_SYSTEM_TABLE* system_table, std::u16string_view name, UINTN* size) {
  EFI_BOOT_SERVICES* boot_services = system_table->boot_services;
  if (name.empty() || name.size() > kMaxNameLength) return nullptr;
  CHAR16 path[kMaxNameLength + 2] = {u'\\'};
  std::memcpy(path + 1, name.data(), name.size() * sizeof(CHAR16));
  HandleBuffer volumes(boot_services, kSimpleFileSystemProtocolGuid);
  for (EFI_HANDLE handle : volumes.Handles()) {
    EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* file_system = nullptr;
    EFI_FILE_PROTOCOL* root = nullptr;
    if (EFI_ERROR(boot_services->handle_protocol(handle, &kSimpleFileSystemProtocolGuid,
                                                 reinterpret_cast<void**>(&file_system))) ||
        EFI_ERROR(file_system->open_volume(file_system, &root))) {
      continue;
    }
    EFI_FILE_PROTOCOL* file = nullptr;
    void* capsule = nullptr;
    if (!EFI_ERROR(root->open(root, &file, path, EFI_FILE_MODE_READ, 0))) {
      capsule = ReadUpdateCapsule(system_table, file, size);
      file->close(file);
    }
    root->close(root);
    if (capsule != nullptr) return capsule;
  }
  return nullptr;
}

const void* FindConfigurationTable(const EFI_SYSTEM_TABLE* system_table, const EFI_GUID& guid) {
  for (UINTN i = 0; i < system_table->number_of_table_entries; ++i) {
    const EFI_CONFIGURATION_TABLE& entry = system_table->configuration_table[i];
    if (entry.vendor_guid == guid) return entry.vendor_table;
  }
  return nullptr;
}

// The bytes of the list before its end record; 0 when the list is not one the loader can copy.
size_t HobListLength(const uint8_t* list) {
  size_t length = 0;
  for (size_t count = 0; count < kMaxHobs; ++count) {
    EFI_HOB_GENERIC_HEADER header;
    std::memcpy(&header, list + length, sizeof(header));
    if (header.hob_type == EFI_HOB_TYPE_END_OF_HOB_LIST) return length;
    if (header.hob_length < sizeof(header)) return 0;
    length += header.hob_length;
  }
  return 0;
}

// A copy of the list with the hand-off block's boot mode replaced and, when there is a capsule,
// a capsule HOB before the end record.
void* CopyHobList(EFI_BOOT_SERVICES* boot_services, const uint8_t* list,
                  const BOOT_MODE_REQUEST& request, const void* capsule, UINTN capsule_size) {
  EFI_HOB_HANDOFF_INFO_TABLE handoff;
  std::memcpy(&handoff, list, sizeof(handoff));
  const size_t length = HobListLength(list);
  if (handoff.header.hob_type != EFI_HOB_TYPE_HANDOFF ||
      handoff.header.hob_length < sizeof(handoff) || length == 0) {
    BoardLog("boot mode request: the HOB list does not begin with its hand-off block");
    return nullptr;
  }
  const size_t capsule_hob_size = capsule != nullptr ? sizeof(EFI_HOB_UEFI_CAPSULE) : 0;
  uint8_t* copy = nullptr;
  if (EFI_ERROR(boot_services->allocate_pool(
          kKeptMemory, length + capsule_hob_size + sizeof(EFI_HOB_GENERIC_HEADER),
          reinterpret_cast<void**>(&copy)))) {
    return nullptr;
  }
  std::memcpy(copy, list, length);
  uint8_t* end = copy + length;
  if (capsule != nullptr) {
    const EFI_HOB_UEFI_CAPSULE capsule_hob = {
        .header = {.hob_type = EFI_HOB_TYPE_UEFI_CAPSULE,
                   .hob_length = sizeof(EFI_HOB_UEFI_CAPSULE),
                   .reserved = 0},
        .base_address = reinterpret_cast<EFI_PHYSICAL_ADDRESS>(capsule),
        .length = capsule_size};
    std::memcpy(end, &capsule_hob, sizeof(capsule_hob));
    end += sizeof(capsule_hob);
  }
  const EFI_HOB_GENERIC_HEADER end_record = {.hob_type = EFI_HOB_TYPE_END_OF_HOB_LIST,
                                             .hob_length = sizeof(EFI_HOB_GENERIC_HEADER),
                                             .reserved = 0};
  std::memcpy(end, &end_record, sizeof(end_record));
  if (request.boot_mode) handoff.boot_mode = *request.boot_mode;
  handoff.end_of_hob_list = reinterpret_cast<EFI_PHYSICAL_ADDRESS>(end);
  std::memcpy(copy, &handoff, sizeof(handoff));
  return copy;
}

}  // namespace

void PublishRequestedBootMode(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  const BOOT_MODE_REQUEST request = ParseRequest(CommandLine(image, system_table->boot_services));
  if (!request.boot_mode && request.capsule_name.empty()) return;
  EFI_BOOT_SERVICES* boot_services = system_table->boot_services;
  const auto* list =
      static_cast<const uint8_t*>(FindConfigurationTable(system_table, kHobListGuid));
  if (list == nullptr) {
    BoardLog("boot mode request: no HOB list");
    return;
  }
  void* capsule = nullptr;
  UINTN capsule_size = 0;
  if (!request.capsule_name.empty()) {
    capsule = ReadCapsuleFile(system_table, request.capsule_name, &capsule_size);
    if (capsule == nullptr) {
      BoardLog("boot mode request: the capsule cannot be read");
      return;
    }
  }
  void* copy = CopyHobList(boot_services, list, request, capsule, capsule_size);
  if (copy == nullptr ||
      EFI_ERROR(boot_services->install_configuration_table(&kHobListGuid, copy))) {
    if (copy != nullptr) boot_services->free_pool(copy);
    if (capsule != nullptr) boot_services->free_pool(capsule);
    BoardLog("boot mode request: the HOB list was left as it was");
    return;
  }
  EFI_HOB_HANDOFF_INFO_TABLE handoff;
  std::memcpy(&handoff, copy, sizeof(handoff));
  BoardLog("boot mode 0x%x, capsule of %llu bytes in memory", handoff.boot_mode,
           static_cast<unsigned long long>(capsule_size));
}
