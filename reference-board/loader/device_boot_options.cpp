#include "reference-board/loader/device_boot_options.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/byte_reader.h"
#include "reference-board/common/board_log.h"
#include "reference-board/common/handle_buffer.h"
#include "uefi/device_path.h"
#include "uefi/global_variable.h"
#include "uefi/simple_file_system.h"

namespace {

constexpr const CHAR16* kRemovableMediaLoader = u"\\EFI\\BOOT\\BOOTX64.EFI";
constexpr uint32_t kBootOptionAttributes = LOAD_OPTION_ACTIVE;
constexpr uint32_t kOrderAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr size_t kOptionNameLength = 9;  // "Boot####" and the terminator
constexpr uint32_t kHighestOptionNumber = 0xFFFF;
constexpr size_t kLoadOptionHeaderBytes = sizeof(uint32_t) + sizeof(uint16_t);

struct OPTION_NAME {
  CHAR16 text[kOptionNameLength];
};

OPTION_NAME BootOptionName(uint16_t number) {
  char ascii[kOptionNameLength + 1];
  snprintf(ascii, sizeof(ascii), "Boot%04X", number);
  OPTION_NAME name = {};
  for (size_t i = 0; i + 1 < kOptionNameLength && ascii[i] != '\0'; ++i) name.text[i] = ascii[i];
  return name;
}

std::vector<uint8_t> ReadGlobal(EFI_RUNTIME_SERVICES* runtime, const CHAR16* name) {
  UINTN size = 0;
  std::vector<uint8_t> data;
  if (runtime->get_variable(name, &kGlobalVariableGuid, nullptr, &size, nullptr) !=
      EFI_BUFFER_TOO_SMALL) {
    return data;
  }
  data.resize(size);
  if (EFI_ERROR(runtime->get_variable(name, &kGlobalVariableGuid, nullptr, &size, data.data()))) {
    data.clear();
  }
  return data;
}

// The bytes of a device path, its end node included; empty for a malformed path.
ByteSpan DevicePathBytes(const EFI_DEVICE_PATH_PROTOCOL* path, size_t limit) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(path);
  ByteReader reader(ByteSpan(bytes, limit));
  while (!reader.Failed()) {
    const uint8_t type = reader.Le8();
    const uint8_t subtype = reader.Le8();
    const uint16_t length = reader.Le16();
    if (reader.Failed() || length < sizeof(EFI_DEVICE_PATH_PROTOCOL)) return {};
    if (type == END_DEVICE_PATH_TYPE && subtype == END_ENTIRE_DEVICE_PATH_SUBTYPE) {
      return ByteSpan(bytes, reader.Position());
    }
    reader.Skip(length - sizeof(EFI_DEVICE_PATH_PROTOCOL));
  }
  return {};
}

// The first path of a Boot#### option, or nothing for a malformed option.
ByteSpan OptionPath(ByteSpan option) {
  ByteReader reader(option);
  reader.Le32();
  const uint16_t path_size = reader.Le16();
  reader.TerminatedUtf16();
  const ByteSpan path = reader.Bytes(path_size);
  return reader.Failed() ? ByteSpan() : path;
}

bool HoldsRemovableMediaLoader(EFI_BOOT_SERVICES* boot, EFI_HANDLE handle) {
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* file_system = nullptr;
  if (EFI_ERROR(boot->handle_protocol(handle, &kSimpleFileSystemProtocolGuid,
                                      reinterpret_cast<void**>(&file_system)))) {
    return false;
  }
  EFI_FILE_PROTOCOL* root = nullptr;
  if (EFI_ERROR(file_system->open_volume(file_system, &root))) return false;
  EFI_FILE_PROTOCOL* loader = nullptr;
  const bool found =
      !EFI_ERROR(root->open(root, &loader, kRemovableMediaLoader, EFI_FILE_MODE_READ, 0));
  if (found) loader->close(loader);
  root->close(root);
  return found;
}

bool OnUsb(ByteSpan path) {
  ByteReader reader(path);
  while (!reader.Failed() && !reader.AtEnd()) {
    const uint8_t type = reader.Le8();
    const uint8_t subtype = reader.Le8();
    const uint16_t length = reader.Le16();
    if (type == MESSAGING_DEVICE_PATH && subtype == MSG_USB_DP) return true;
    if (length < sizeof(EFI_DEVICE_PATH_PROTOCOL)) return false;
    reader.Skip(length - sizeof(EFI_DEVICE_PATH_PROTOCOL));
  }
  return false;
}

std::vector<uint8_t> LoadOption(const CHAR16* description, ByteSpan path) {
  std::vector<uint8_t> option(kLoadOptionHeaderBytes);
  const uint32_t attributes = kBootOptionAttributes;
  const uint16_t path_size = static_cast<uint16_t>(path.size());
  std::memcpy(option.data(), &attributes, sizeof(attributes));
  std::memcpy(option.data() + sizeof(attributes), &path_size, sizeof(path_size));
  for (const CHAR16* at = description;; ++at) {
    option.push_back(static_cast<uint8_t>(*at));
    option.push_back(static_cast<uint8_t>(*at >> 8));
    if (*at == 0) break;
  }
  option.insert(option.end(), path.begin(), path.end());
  return option;
}

}  // namespace

void AddDeviceBootOptions(EFI_SYSTEM_TABLE* system_table) {
  EFI_BOOT_SERVICES* boot = system_table->boot_services;
  EFI_RUNTIME_SERVICES* runtime = system_table->runtime_services;
  std::vector<uint8_t> order = ReadGlobal(runtime, kBootOrderVariable);
  order.resize(order.size() & ~size_t{1});

  std::vector<std::vector<uint8_t>> known_paths;
  std::vector<bool> number_used(kHighestOptionNumber + 1, false);
  for (size_t at = 0; at < order.size(); at += sizeof(uint16_t)) {
    const uint16_t number = static_cast<uint16_t>(order[at] | order[at + 1] << 8);
    number_used[number] = true;
    const std::vector<uint8_t> option = ReadGlobal(runtime, BootOptionName(number).text);
    const ByteSpan path = OptionPath(option);
    known_paths.emplace_back(path.begin(), path.end());
  }

  const HandleBuffer volumes(boot, kSimpleFileSystemProtocolGuid);
  for (const EFI_HANDLE volume : volumes.Handles()) {
    EFI_DEVICE_PATH_PROTOCOL* device_path = nullptr;
    if (EFI_ERROR(boot->handle_protocol(volume, &kDevicePathProtocolGuid,
                                        reinterpret_cast<void**>(&device_path))) ||
        !HoldsRemovableMediaLoader(boot, volume)) {
      continue;
    }
    // A device path has no stated size; a volume's is far shorter than a page.
    const ByteSpan path = DevicePathBytes(device_path, EFI_PAGE_SIZE);
    bool known = path.empty();
    for (const std::vector<uint8_t>& other : known_paths) {
      known = known || (other.size() == path.size() &&
                        std::memcmp(other.data(), path.data(), path.size()) == 0);
    }
    if (known) continue;
    uint32_t number = 0;
    while (number <= kHighestOptionNumber &&
           (number_used[number] ||
            !ReadGlobal(runtime, BootOptionName(static_cast<uint16_t>(number)).text).empty())) {
      ++number;
    }
    if (number > kHighestOptionNumber) return;
    const std::vector<uint8_t> option =
        LoadOption(OnUsb(path) ? u"UEFI USB Drive" : u"UEFI Hard Disk", path);
    if (EFI_ERROR(runtime->set_variable(BootOptionName(static_cast<uint16_t>(number)).text,
                                        &kGlobalVariableGuid, kOrderAttributes, option.size(),
                                        option.data()))) {
      continue;
    }
    number_used[number] = true;
    known_paths.emplace_back(path.begin(), path.end());
    order.push_back(static_cast<uint8_t>(number));
    order.push_back(static_cast<uint8_t>(number >> 8));
    runtime->set_variable(kBootOrderVariable, &kGlobalVariableGuid, kOrderAttributes, order.size(),
                          order.data());
    BoardLog("added Boot%04X for a bootable volume", number);
  }
}
