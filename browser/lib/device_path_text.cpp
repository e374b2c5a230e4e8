#include "browser/lib/device_path_text.h"

#include <cstring>

#include "browser/lib/device_path.h"
#include "browser/lib/wide_print.h"
#include "browser/lib/wide_string.h"

namespace {

// The text grows in one fixed buffer; a piece that does not fit is cut there.
class PathText {
 public:
  template <typename... Arguments>
  void Append(const CHAR16* format, const Arguments&... arguments) {
    if (used_ + 1 >= kDevicePathTextCharacters) return;
    const UINTN written =
        SPrintWide(text_ + used_, kDevicePathTextCharacters - used_, format, arguments...);
    if (written != kFormatFailed) used_ += written;
  }
  CHAR16* Copy() const { return DuplicateString(text_); }

 private:
  CHAR16 text_[kDevicePathTextCharacters] = {};
  UINTN used_ = 0;
};

inline constexpr uint8_t kMbrSignatureType = 1;
inline constexpr uint8_t kGuidSignatureType = 2;

// Reads one node's fields after its header; false when the node is too short for them.
bool AppendHardwareNode(uint8_t sub_type, ByteReader& fields, PathText& text) {
  switch (sub_type) {
    case HW_PCI_DP: {
      const uint8_t function = fields.Le8();
      const uint8_t device = fields.Le8();
      if (fields.Failed()) return false;
      text.Append(u"PCI(%X|%X)\\", device, function);
      return true;
    }
    case HW_PCCARD_DP: {
      const uint8_t function = fields.Le8();
      if (fields.Failed()) return false;
      text.Append(u"Pccard(Socket %x)\\", function);
      return true;
    }
    case HW_VENDOR_DP: {
      const EFI_GUID vendor = fields.Guid();
      if (fields.Failed()) return false;
      text.Append(u"VenHw(%g)\\", &vendor);
      return true;
    }
    default:
      return false;
  }
}

bool AppendMessagingNode(uint8_t sub_type, ByteReader& fields, PathText& text) {
  switch (sub_type) {
    case MSG_ATAPI_DP: {
      const uint8_t secondary = fields.Le8();
      const uint8_t slave = fields.Le8();
      if (fields.Failed()) return false;
      text.Append(u"ATA(%s,%s)\\", secondary != 0 ? u"Sec" : u"Pri", slave != 0 ? u"Sl" : u"Ma");
      return true;
    }
    case MSG_SCSI_DP: {
      const uint16_t target = fields.Le16();
      const uint16_t lun = fields.Le16();
      if (fields.Failed()) return false;
      text.Append(u"SCSI(%x,%x)\\", target, lun);
      return true;
    }
    case MSG_USB_DP: {
      const uint8_t port = fields.Le8();
      const uint8_t interface_number = fields.Le8();
      if (fields.Failed()) return false;
      text.Append(u"USB(%x,%x)\\", port, interface_number);
      return true;
    }
    case MSG_VENDOR_DP: {
      const EFI_GUID vendor = fields.Guid();
      if (fields.Failed()) return false;
      text.Append(u"VenMsg(%g)\\", &vendor);
      return true;
    }
    default:
      return false;
  }
}

bool AppendHardDriveNode(ByteReader& fields, PathText& text) {
  const uint32_t partition = fields.Le32();
  fields.Skip(sizeof(uint64_t) * 2);  // start and size
  const EFI_GUID signature = fields.Guid();
  const uint8_t mbr_type = fields.Le8();
  const uint8_t signature_type = fields.Le8();
  if (fields.Failed()) return false;
  if (signature_type == kMbrSignatureType) {
    uint32_t mbr_signature = 0;
    std::memcpy(&mbr_signature, &signature, sizeof(mbr_signature));
    text.Append(u"HD(Part%d,Sig%08X)", partition, mbr_signature);
  } else if (signature_type == kGuidSignatureType) {
    text.Append(u"HD(Part%d,Sig%g)", partition, &signature);
  } else {
    text.Append(u"HD(Part%d,MBRType=%02x,SigType=%02x)", partition, mbr_type, signature_type);
  }
  return true;
}

// A file-path node holds its name; the name is shown as it stands, bounded by the node.
void AppendFilePathNode(ByteReader& fields, PathText& text) {
  CHAR16 name[kDevicePathTextCharacters] = {};
  UINTN length = 0;
  while (fields.Remaining() >= sizeof(CHAR16) && length + 1 < kDevicePathTextCharacters) {
    const CHAR16 character = fields.Le16();
    if (character == 0) break;
    name[length++] = character;
  }
  text.Append(u"%s\\", name);
}

bool AppendMediaNode(uint8_t sub_type, ByteReader& fields, PathText& text) {
  switch (sub_type) {
    case MEDIA_HARDDRIVE_DP:
      return AppendHardDriveNode(fields, text);
    case MEDIA_CDROM_DP: {
      const uint32_t entry = fields.Le32();
      if (fields.Failed()) return false;
      text.Append(u"CDROM(Entry%x)\\", entry);
      return true;
    }
    case MEDIA_VENDOR_DP: {
      const EFI_GUID vendor = fields.Guid();
      if (fields.Failed()) return false;
      text.Append(u"VenMedia(%g)\\", &vendor);
      return true;
    }
    case MEDIA_FILEPATH_DP:
      AppendFilePathNode(fields, text);
      return true;
    default:
      return false;
  }
}

// The node's own text; false when a node of a known kind is too short for its fields.
bool AppendNode(uint8_t type, uint8_t sub_type, ByteSpan fields, PathText& text) {
  ByteReader reader(fields);
  bool known = true;
  bool formatted = false;
  switch (type) {
    case HARDWARE_DEVICE_PATH:
      known = sub_type == HW_PCI_DP || sub_type == HW_PCCARD_DP || sub_type == HW_VENDOR_DP;
      formatted = known && AppendHardwareNode(sub_type, reader, text);
      break;
    case ACPI_DEVICE_PATH:
      return true;  // the controller's bus is named by the nodes after it
    case MESSAGING_DEVICE_PATH:
      known = sub_type == MSG_ATAPI_DP || sub_type == MSG_SCSI_DP || sub_type == MSG_USB_DP ||
              sub_type == MSG_VENDOR_DP;
      formatted = known && AppendMessagingNode(sub_type, reader, text);
      break;
    case MEDIA_DEVICE_PATH:
      known = sub_type == MEDIA_HARDDRIVE_DP || sub_type == MEDIA_CDROM_DP ||
              sub_type == MEDIA_VENDOR_DP || sub_type == MEDIA_FILEPATH_DP;
      formatted = known && AppendMediaNode(sub_type, reader, text);
      break;
    case END_DEVICE_PATH_TYPE:
      return true;  // the end of one instance; the next follows
    default:
      known = false;
      break;
  }
  if (!known) {
    text.Append(u"DevicePath(Type %x, SubType %x)", type, sub_type);
    return true;
  }
  return formatted;
}

}  // namespace

CHAR16* DevicePathToText(ByteSpan path) {
  PathText text;
  ByteReader reader(path);
  while (true) {
    const uint8_t type = reader.Le8();
    const uint8_t sub_type = reader.Le8();
    const uint16_t length = reader.Le16();
    if (reader.Failed() || length < kDevicePathNodeHeaderSize) return nullptr;
    if (type == END_DEVICE_PATH_TYPE && sub_type == END_ENTIRE_DEVICE_PATH_SUBTYPE) break;
    const ByteSpan fields = reader.Bytes(length - kDevicePathNodeHeaderSize);
    if (reader.Failed() || !AppendNode(type, sub_type, fields, text)) return nullptr;
  }
  return text.Copy();
}

CHAR16* DevicePathToText(const EFI_DEVICE_PATH_PROTOCOL* path) {
  const UINTN size = MeasureDevicePath(path);
  if (size == 0) return nullptr;
  return DevicePathToText(ByteSpan(reinterpret_cast<const uint8_t*>(path), size));
}
