#include "reference-board/loader/stock_menu.h"

#include <array>
#include <cstdio>
#include <vector>

#include "platform/byte_reader.h"
#include "reference-board/common/board_log.h"
#include "uefi/device_path.h"
#include "uefi/global_variable.h"

namespace {

constexpr uint32_t kLoadOptionHidden = 0x00000008;
constexpr size_t kOptionNameLength = 9;  // "Boot####" or "Key####" and the terminator
constexpr uint16_t kHighestKeyOption = 0x000F;
constexpr size_t kKeyOptionBootOffset = 8;  // KeyData (4) and BootOptionCrc (4) come first

std::vector<uint8_t> ReadVariable(EFI_RUNTIME_SERVICES* runtime, const CHAR16* name) {
  UINTN size = 0;
  std::vector<uint8_t> data;
  EFI_GUID guid = kGlobalVariableGuid;
  if (runtime->get_variable(name, &guid, nullptr, &size, nullptr) != EFI_BUFFER_TOO_SMALL) {
    return data;
  }
  data.resize(size);
  if (EFI_ERROR(runtime->get_variable(name, &guid, nullptr, &size, data.data()))) data.clear();
  return data;
}

void DeleteVariable(EFI_RUNTIME_SERVICES* runtime, const CHAR16* name) {
  EFI_GUID guid = kGlobalVariableGuid;
  runtime->set_variable(name, &guid, 0, 0, nullptr);
}

std::array<CHAR16, kOptionNameLength> OptionName(const char* prefix, uint16_t number) {
  char ascii[kOptionNameLength + 1];
  snprintf(ascii, sizeof(ascii), "%s%04X", prefix, number);
  std::array<CHAR16, kOptionNameLength> name{};
  for (size_t i = 0; i + 1 < name.size() && ascii[i] != '\0'; ++i) name[i] = ascii[i];
  return name;
}

// The stock menu's option is hidden and starts a file of a firmware volume.
bool IsStockMenuOption(ByteSpan option) {
  ByteReader reader(option);
  const uint32_t attributes = reader.Le32();
  const uint16_t path_size = reader.Le16();
  reader.TerminatedUtf16();
  ByteReader path(reader.Bytes(path_size));
  if (reader.Failed() || (attributes & kLoadOptionHidden) == 0) return false;
  while (!path.Failed() && !path.AtEnd()) {
    const uint8_t type = path.Le8();
    const uint8_t subtype = path.Le8();
    const uint16_t length = path.Le16();
    if (type == MEDIA_DEVICE_PATH && subtype == MEDIA_PIWG_FW_FILE_DP) return true;
    if (length < sizeof(EFI_DEVICE_PATH_PROTOCOL)) return false;
    path.Skip(length - sizeof(EFI_DEVICE_PATH_PROTOCOL));
  }
  return false;
}

}  // namespace

void RemoveStockMenu(EFI_RUNTIME_SERVICES* runtime) {
  const std::vector<uint8_t> order = ReadVariable(runtime, kBootOrderVariable);
  std::vector<uint16_t> kept;
  std::vector<uint16_t> removed;
  for (size_t at = 0; at + 1 < order.size(); at += 2) {
    const uint16_t number = static_cast<uint16_t>(order[at] | order[at + 1] << 8);
    const auto name = OptionName("Boot", number);
    const std::vector<uint8_t> option = ReadVariable(runtime, name.data());
    if (IsStockMenuOption(option)) {
      DeleteVariable(runtime, name.data());
      removed.push_back(number);
      BoardLog("removed the stock menu's option Boot%04X", number);
    } else {
      kept.push_back(number);
    }
  }
  if (!removed.empty()) {
    EFI_GUID guid = kGlobalVariableGuid;
    runtime->set_variable(
        kBootOrderVariable, &guid,
        EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
        kept.size() * sizeof(uint16_t), kept.data());
  }
  // Key#### options that start a removed option bind the stock menu's keys (F2, Esc).
  for (uint16_t number = 0; number <= kHighestKeyOption; ++number) {
    const auto name = OptionName("Key", number);
    const std::vector<uint8_t> key = ReadVariable(runtime, name.data());
    ByteReader reader(key);
    reader.Skip(kKeyOptionBootOffset);
    const uint16_t target = reader.Le16();
    if (reader.Failed()) continue;
    for (const uint16_t gone : removed) {
      if (gone != target) continue;
      DeleteVariable(runtime, name.data());
      BoardLog("removed the stock menu's key option Key%04X", number);
    }
  }
}
