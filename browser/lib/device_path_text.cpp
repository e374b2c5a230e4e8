#include "browser/lib/device_path_text.h"

#include "browser/lib/pool.h"
#include "browser/lib/wide_print.h"
#include "browser/lib/wide_string.h"
#include "uefi/device_path.h"

namespace {

constexpr uint8_t kMbrSignature = 1;
constexpr uint8_t kGuidSignature = 2;
constexpr UINTN kNodeTextCharacters = 96;

// Appends the text of one node, read from its data (the bytes after the header).
void FormatNode(uint8_t type, uint8_t sub_type, ByteReader data, CHAR16* text) {
  CHAR16* out = text;
  const UINTN n = kNodeTextCharacters;
  switch (type) {
    case HARDWARE_DEVICE_PATH:
      if (sub_type == HW_PCI_DP) {
        const uint8_t function = data.Le8();
        SPrintWide(out, n, u"PCI(%X|%X)\\", data.Le8(), function);
      } else if (sub_type == HW_PCCARD_DP) {
        SPrintWide(out, n, u"Pccard(Socket %x)\\", data.Le8());
      } else if (sub_type == HW_VENDOR_DP) {
        const EFI_GUID guid = data.Guid();
        SPrintWide(out, n, u"VenHw(%g)\\", &guid);
      } else {
        break;
      }
      return;
    case ACPI_DEVICE_PATH:
      return;
    case MESSAGING_DEVICE_PATH:
      if (sub_type == MSG_ATAPI_DP) {
        const uint8_t secondary = data.Le8();
        const uint8_t slave = data.Le8();
        SPrintWide(out, n, u"ATA(%s,%s)\\", secondary != 0 ? u"Sec" : u"Pri",
                   slave != 0 ? u"Sl" : u"Ma");
      } else if (sub_type == MSG_SCSI_DP) {
        const uint16_t target = data.Le16();
        SPrintWide(out, n, u"SCSI(%x,%x)\\", target, data.Le16());
      } else if (sub_type == MSG_USB_DP) {
        const uint8_t port = data.Le8();
        SPrintWide(out, n, u"USB(%x,%x)\\", port, data.Le8());
      } else if (sub_type == MSG_VENDOR_DP) {
        const EFI_GUID guid = data.Guid();
        SPrintWide(out, n, u"VenMsg(%g)\\", &guid);
      } else {
        break;
      }
      return;
    case MEDIA_DEVICE_PATH:
      if (sub_type == MEDIA_HARDDRIVE_DP) {
        const uint32_t partition = data.Le32();
        data.Skip(2 * sizeof(uint64_t));  // start and size
        const ByteSpan signature = data.Bytes(sizeof(EFI_GUID));
        const uint8_t mbr_type = data.Le8();
        const uint8_t signature_type = data.Le8();
        ByteReader sig(signature);
        if (signature_type == kMbrSignature) {
          SPrintWide(out, n, u"HD(Part%d,Sig%08X)", partition, sig.Le32());
        } else if (signature_type == kGuidSignature) {
          const EFI_GUID guid = sig.Guid();
          SPrintWide(out, n, u"HD(Part%d,Sig%g)", partition, &guid);
        } else {
          SPrintWide(out, n, u"HD(Part%d,MBRType=%02x,SigType=%02x)", partition, mbr_type,
                     signature_type);
        }
      } else if (sub_type == MEDIA_CDROM_DP) {
        SPrintWide(out, n, u"CDROM(Entry%x)\\", data.Le32());
      } else if (sub_type == MEDIA_VENDOR_DP) {
        const EFI_GUID guid = data.Guid();
        SPrintWide(out, n, u"VenMedia(%g)\\", &guid);
      } else if (sub_type == MEDIA_FILEPATH_DP) {
        const EFI_GUID guid = data.Guid();
        SPrintWide(out, n, u"%g\\", &guid);
      } else {
        break;
      }
      return;
    case END_DEVICE_PATH_TYPE:
      return;  // the end of one instance: the next follows
    default:
      break;
  }
  SPrintWide(out, n, u"DevicePath(Type %x, SubType %x)", type, sub_type);
}

}  // namespace

CHAR16* DevicePathToText(ByteSpan path) {
  CHAR16 text[kDevicePathTextCharacters] = {};
  ByteReader reader(path);
  for (;;) {
    const size_t start = reader.Position();
    const uint8_t type = reader.Le8();
    const uint8_t sub_type = reader.Le8();
    const uint16_t length = reader.Le16();
    if (reader.Failed() || length < sizeof(EFI_DEVICE_PATH_PROTOCOL) ||
        start + length > path.size()) {
      return nullptr;
    }
    if (type == END_DEVICE_PATH_TYPE && sub_type == END_ENTIRE_DEVICE_PATH_SUBTYPE) break;
    const ByteSpan data = reader.Bytes(length - sizeof(EFI_DEVICE_PATH_PROTOCOL));
    CHAR16 node[kNodeTextCharacters] = {};
    FormatNode(type, sub_type, ByteReader(data), node);
    AppendString(text, kDevicePathTextCharacters, node);
  }
  return DuplicateWide(text);
}
