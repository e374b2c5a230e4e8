#include "post/boot/load_option.h"

#include "uefi/device_path.h"
#include "uefi/global_variable.h"

namespace {

constexpr size_t kUsbWwidFixedSize = 10;  // Header, interface, vendor id, product id

struct NODE_MINIMUM {
  uint8_t type;
  uint8_t sub_type;
  uint16_t size;
};

// The nodes whose fields the boot code reads, and the size those fields need.
constexpr NODE_MINIMUM kNodeMinimums[] = {
    {HARDWARE_DEVICE_PATH, HW_PCI_DP, sizeof(PCI_DEVICE_PATH)},
    {MESSAGING_DEVICE_PATH, MSG_ATAPI_DP, sizeof(ATAPI_DEVICE_PATH)},
    {MESSAGING_DEVICE_PATH, MSG_USB_DP, sizeof(USB_DEVICE_PATH)},
    {MESSAGING_DEVICE_PATH, MSG_USB_CLASS_DP, sizeof(USB_CLASS_DEVICE_PATH)},
    {MESSAGING_DEVICE_PATH, MSG_USB_WWID_DP, kUsbWwidFixedSize},
    {MESSAGING_DEVICE_PATH, MSG_SATA_DP, sizeof(SATA_DEVICE_PATH)},
    {MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP, sizeof(HARDDRIVE_DEVICE_PATH)},
    {MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_FILE_DP, sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH)},
    {BBS_DEVICE_PATH, BBS_BBS_DP, sizeof(BBS_BBS_DEVICE_PATH)},
};

bool NodeFieldsFit(uint8_t type, uint8_t sub_type, uint16_t length) {
  const uint8_t masked_type = type & 0x7F;
  for (const NODE_MINIMUM& minimum : kNodeMinimums) {
    if (minimum.type == masked_type && minimum.sub_type == sub_type && length < minimum.size)
      return false;
  }
  if (masked_type == MESSAGING_DEVICE_PATH && sub_type == MSG_USB_WWID_DP &&
      (length - kUsbWwidFixedSize) % sizeof(CHAR16) != 0)
    return false;
  return true;
}

// The size of the path at the start of `bytes`, end node included; 0 when it is malformed.
size_t MeasureOnePath(ByteSpan bytes) {
  ByteReader reader(bytes);
  while (true) {
    const uint8_t type = reader.Le8();
    const uint8_t sub_type = reader.Le8();
    const uint16_t length = reader.Le16();
    if (reader.Failed() || length < sizeof(EFI_DEVICE_PATH_PROTOCOL)) return 0;
    if (!NodeFieldsFit(type, sub_type, length)) return 0;
    reader.Skip(length - sizeof(EFI_DEVICE_PATH_PROTOCOL));
    if (reader.Failed()) return 0;
    if ((type & 0x7F) == END_DEVICE_PATH_TYPE && sub_type == END_ENTIRE_DEVICE_PATH_SUBTYPE)
      return reader.Position();
  }
}

}  // namespace

bool IsValidFilePathList(ByteSpan bytes) {
  if (bytes.empty()) return false;
  while (!bytes.empty()) {
    const size_t size = MeasureOnePath(bytes);
    if (size == 0) return false;
    bytes = bytes.subspan(size);
  }
  return true;
}

ByteSpan FirstDevicePath(ByteSpan file_path_list) {
  return file_path_list.first(MeasureOnePath(file_path_list));
}

std::optional<LOAD_OPTION_VIEW> ParseLoadOption(ByteSpan variable) {
  ByteReader reader(variable);
  LOAD_OPTION_VIEW option{};
  option.attributes = reader.Le32();
  const uint16_t path_size = reader.Le16();
  option.description = reader.TerminatedUtf16();
  option.file_path_list = reader.Bytes(path_size);
  option.optional_data = reader.Rest();
  if (reader.Failed() || !IsValidFilePathList(option.file_path_list)) return std::nullopt;
  return option;
}

std::optional<KEY_OPTION_VIEW> ParseKeyOption(ByteSpan variable) {
  ByteReader reader(variable);
  KEY_OPTION_VIEW key{};
  key.key_data = reader.Le32();
  key.boot_option_crc = reader.Le32();
  key.boot_option = reader.Le16();
  const uint32_t count = (key.key_data & kBootKeyInputKeyCountMask) >> kBootKeyInputKeyCountShift;
  for (uint32_t i = 0; i < count; ++i) {
    key.scan_codes |= reader.Le16();
    key.characters |= reader.Le16();
  }
  if (reader.Failed()) return std::nullopt;
  return key;
}
