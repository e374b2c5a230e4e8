// Writes the fuzzers' first inputs: forms packages made with the IFR builder (so that the forms
// fuzzer starts past the whole-package check), configuration answers, capsules whose flash
// driver sits in nested volumes and behind both kinds of compression, and the NVRAM of machines
// with UEFI and legacy boot options in valid orders, for POST's walk over them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fake/device_path_bytes.h"
#include "tests/frontend/tools/capsule_fixtures.h"
#include "uefi/ifr_builder.h"
#include "zlib.h"

namespace {

constexpr EFI_GUID kFormSet = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
// The answers that main writes spell this GUID and the store name "Config" in their GUID= and
// NAME= fields, so a change here needs the same change there.
constexpr EFI_GUID kStore = {0x44444444, 0x5555, 0x6666, {8, 7, 6, 5, 4, 3, 2, 1}};
// The update capsule's header: its GUID, its own size, flags, and the size of the whole capsule.
constexpr uint32_t kUpdateHeaderSize = 28;
// The GUID takes bytes 0 to 15, and three 32-bit fields follow: the header's size at 16, the flags
// at 20 and the whole size at 24, which ends the header at 28.
constexpr size_t kUpdateHeaderSizeOffset = 16;
constexpr size_t kUpdateImageSizeOffset = 24;
constexpr EFI_GUID kRefreshGroup = {0x77777777, 0x8888, 0x9999, {1, 1, 2, 2, 3, 3, 4, 4}};

// Replaces the file at the path; the folder must already exist, since fopen creates none. An empty
// vector gives an empty file and counts as success.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write, and its result counts
  // because buffered bytes may fail to reach the disk only then.
  return std::fclose(file) == 0 && ok;
}

// Builds a form set whose questions share one 16-byte buffer store, so var_store_info is a byte
// offset: the numeric fills bytes 2 to 5, the checkbox byte 6 and the date bytes 8 to 11. A new
// question needs a range that ends by byte 16.
std::vector<uint8_t> Questions() {
  IfrPackageBuilder b;
  b.FormSet(kFormSet, 10, 11).FormSetClass(1).VarStore(kStore, 5, 16, "Config");
  b.DefaultStore(12, 0);
  b.Form(1, 20);
  b.OneOf({.prompt = 30, .id = 1, .var_store_id = 5, .flags = EFI_IFR_FLAG_CALLBACK},
          EFI_IFR_NUMERIC_SIZE_2)
      .Option(40, 0, EFI_IFR_TYPE_NUM_SIZE_16, 1)
      .Option(41, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_16, 2)
      .End();
  // This scope stays open over the numeric and closes at the End that stands alone after it. The
  // numeric is hidden while question 1 holds 1, the value of its first option.
  b.SuppressIf().EqIdVal(1, 1);
  // Expressions are postfix: the question's value, then 5, then the comparison. The default of 7
  // gives 7 > 5, which is true, so it meets the inconsistency condition. The first End closes that
  // condition, the second the numeric.
  b.Numeric({.prompt = 31, .id = 2, .var_store_id = 5, .var_store_info = 2}, EFI_IFR_NUMERIC_SIZE_4,
            {0, 1000, 1})
      .Default(0, EFI_IFR_TYPE_NUM_SIZE_32, 7)
      .RefreshId(kRefreshGroup)
      .InconsistentIf(50)
      .Op(EFI_IFR_THIS_OP)
      .Uint8(5)
      .Op(EFI_IFR_GREATER_THAN_OP)
      .End()
      .End();
  b.End();
  // Grays out the checkbox while question 2 is above 100, a value it can take because its range
  // runs to 1000.
  b.GrayOutIf().QuestionRef1(2).Uint16(100).Op(EFI_IFR_GREATER_THAN_OP);
  b.Checkbox({.prompt = 32, .id = 3, .var_store_id = 5, .var_store_info = 6},
             EFI_IFR_CHECKBOX_DEFAULT)
      .End();
  b.End();
  b.Date({.prompt = 33, .id = 4, .var_store_id = 5, .var_store_info = 8}).End();
  // Form 1 links to form 2 and form 2 links back, so a walk that follows references meets a cycle.
  b.Ref({.prompt = 34, .help = 35}, 2);
  b.End();
  b.Form(2, 21).Text(36, 37).Ref({.prompt = 38}, 1).End();
  return b.Build();
}

// Builds a form set over a name/value store, where var_store_info is the string id of the
// question's name (60 and 61) and not a byte offset.
std::vector<uint8_t> Expressions() {
  IfrPackageBuilder b;
  b.FormSet(kFormSet, 10, 11).VarStoreNameValue(kStore, 6);
  b.Form(1, 20);
  b.Rule(1).Op(EFI_IFR_TRUE_OP).End();
  b.Numeric({.id = 2, .var_store_id = 6, .var_store_info = 60}, EFI_IFR_NUMERIC_SIZE_1, {0, 9, 1})
      .End();
  b.String({.id = 3, .var_store_id = 6, .var_store_info = 61}, 0, 8).End();
  // The rule's result waits at the bottom of the stack while the rest computes length(string 5
  // joined with string 6) % 3 == 1; the last operator joins the two with AND. A joined length of 7
  // gives 7 % 3 = 1, so the text is suppressed, as rule 1 is true.
  b.SuppressIf()
      .RuleRef(1)
      .StringRef1(5)
      .ToString(0)
      .StringRef1(6)
      .Op(EFI_IFR_CATENATE_OP)
      .Op(EFI_IFR_LENGTH_OP)
      .Uint8(3)
      .Op(EFI_IFR_MODULO_OP)
      .Uint8(1)
      .Op(EFI_IFR_EQUAL_OP)
      .Op(EFI_IFR_AND_OP);
  b.Text(5, 6);
  b.End();
  // The NOT turns the list test round: the action is disabled unless question 2 holds 1, 2 or 3.
  b.DisableIf().EqIdValList(2, {1, 2, 3}).Op(EFI_IFR_NOT_OP);
  b.Action({.prompt = 7, .id = 9}, 8).End();
  b.End();
  return b.Build();
}

std::vector<uint8_t> FormMap() {
  IfrPackageBuilder b;
  b.FormSet(kFormSet, 10, 11).VarStore(kStore, 5, 16, "Config");
  b.FormMap(1, {{20, EFI_HII_STANDARD_FORM_GUID}});
  // No End follows here, so the read and write expressions below belong to this numeric, up to the
  // End that stands alone.
  b.Numeric({.id = 1, .var_store_id = 5}, EFI_IFR_NUMERIC_SIZE_2, {0, 0xFFFF, 1});
  // Reads the 16-bit value at offset 0 and keeps its remainder by 2: a stored 7 reads as 1. The
  // write below stores the question's value at offset 2 instead.
  b.Read().Get(5, 0, EFI_IFR_TYPE_NUM_SIZE_16).Uint8(2).Op(EFI_IFR_MODULO_OP).End();
  b.Write().Op(EFI_IFR_THIS_OP).Set(5, 2, EFI_IFR_TYPE_NUM_SIZE_16).End();
  // Map compares the 2 in front of it with the first of each pair, 1 to 10 and 2 to 20, and so
  // yields 20. The first End closes the map, the second the read.
  b.Read().Uint8(2).Map().Uint8(1).Uint8(10).Uint8(2).Uint8(20).End().End();
  b.Read().Op(EFI_IFR_TRUE_OP).Uint8(1).Uint8(2).Op(EFI_IFR_CONDITIONAL_OP).End();
  b.End();
  return b.Build();
}

}  // namespace

// Builds the inputs from the inside out, each layer wrapping the bytes of the one before. The
// first failed write ends the chain, and the files after it are not written.
bool WriteCapsules(const std::string& folder) {
  const Bytes lzma = LzmaOfDriverSection();
  const Bytes inner = DriverVolume({WrappedSection(kLzmaCustomDecompressGuid, lzma, false)});
  // The driver lies under a CRC-32 guided section, an inner volume and an LZMA guided section, so
  // a reader must unwrap each layer in turn to reach it.
  const Bytes nested = FirmwareVolume(
      {FfsFile(kOtherFileGuid, EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE,
               {WrappedSection(kCrc32GuidedSectionGuid,
                               Section(EFI_SECTION_FIRMWARE_VOLUME_IMAGE, inner), true)})});
  const Bytes compressed = DriverVolume({CompressionSection(2, 20, lzma)});
  const Bytes standard = DriverVolume(
      {CompressionSection(1, 28, Concat({{28, 0, 0, 0, 16, 0, 0, 0}, DriverSection()}))});
  // A capsule as the platform hands it over: behind the update capsule's own header.
  const Bytes capsule = FirmwareCapsule(nested, 4096);
  // The size covers header and capsule together: a 4096-byte capsule would give 4124.
  const auto handed_over_size = static_cast<uint32_t>(kUpdateHeaderSize + capsule.size());
  // The vector starts zeroed, which leaves the flags at offset 20 as 0; the copies below fill the
  // other fields.
  Bytes handed_over(kUpdateHeaderSize);
  std::memcpy(handed_over.data(), &kDefaultUpdateCapsuleGuid, sizeof(EFI_GUID));
  std::memcpy(handed_over.data() + kUpdateHeaderSizeOffset, &kUpdateHeaderSize, sizeof(uint32_t));
  std::memcpy(handed_over.data() + kUpdateImageSizeOffset, &handed_over_size, sizeof(uint32_t));
  return Write(folder + "/nested", capsule) &&
         Write(folder + "/handed_over", Concat({handed_over, capsule})) &&
         Write(folder + "/lzma", compressed) && Write(folder + "/standard", standard);
}

namespace {

// One record of the boot-order walk's input: a kind (the target's row), a number, a size and the
// value.
enum BOOT_RECORD_KIND : uint8_t {
  // These values go into the input as single bytes and pick the target's row, so they must keep in
  // step with the target's table.
  kBootOption = 0,
  kLowerCaseBootOption = 1,
  kDriverOption = 2,
  kKeyOption = 3,
  kBootOrder = 4,
  kDriverOrder = 5,
  kLegacyDevOrder = 6,
  kDisabledDevs = 7,
  kBootFlow = 8,
  kBootNext = 9,
  kFreeName = 10,
};

// Low byte first: 0x1234 becomes 34 12.
void PutLe16(Bytes* bytes, uint16_t value) {
  bytes->push_back(static_cast<uint8_t>(value));
  bytes->push_back(static_cast<uint8_t>(value >> 8));
}

void PutLe32(Bytes* bytes, uint32_t value) {
  PutLe16(bytes, static_cast<uint16_t>(value));
  PutLe16(bytes, static_cast<uint16_t>(value >> 16));
}

// Adds no terminator; a caller that needs one appends it.
void PutUtf16(Bytes* bytes, const std::u16string& text) {
  for (const char16_t c : text) PutLe16(bytes, c);
}

// Appends records back to back in call order, each with a five-byte header. BootNext holding
// option 2 becomes 09, 00 00, 02 00, 02 00: kind, number, size, value.
class BootRecords {
 public:
  BootRecords& Add(BOOT_RECORD_KIND kind, uint16_t number, const Bytes& value) {
    bytes_.push_back(kind);
    PutLe16(&bytes_, number);
    // The size field has 16 bits, so a value must stay below 65536 bytes for the next record to be
    // found.
    PutLe16(&bytes_, static_cast<uint16_t>(value.size()));
    bytes_.insert(bytes_.end(), value.begin(), value.end());
    return *this;
  }
  BootRecords& Add(BOOT_RECORD_KIND kind, const Bytes& value) { return Add(kind, 0, value); }
  // The reference lives no longer than the builder. The seeds below call this on a temporary and
  // therefore copy the result into a Bytes object.
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

constexpr uint32_t kActive = 0x1;
constexpr uint32_t kHidden = 0x8;
constexpr uint32_t kPciRootHid = 0x0A0341D0;
constexpr EFI_GUID kBootFiles = {0x5b7a1f02, 0x3c4d, 0x4e5f, {0x80, 0x91, 0xa2, 0xb3, 0, 1, 2, 3}};

// Lays out a UEFI load option. The path list has a length field and the description ends at its
// zero, but the optional data has neither: it is whatever follows the paths. An empty description
// still takes two bytes for its terminator.
Bytes LoadOption(uint32_t attributes, const std::u16string& description, const Bytes& paths,
                 const Bytes& optional_data = {}) {
  Bytes option;
  PutLe32(&option, attributes);
  PutLe16(&option, static_cast<uint16_t>(paths.size()));
  PutUtf16(&option, description + u'\0');
  option.insert(option.end(), paths.begin(), paths.end());
  option.insert(option.end(), optional_data.begin(), optional_data.end());
  return option;
}

Bytes FilePath(const std::u16string& file) {
  return DevicePathBuilder().Vendor(HARDWARE_DEVICE_PATH, kBootFiles).FilePath(file).Build();
}

Bytes UsbDiskPath() {
  return DevicePathBuilder()
      .Acpi(kPciRootHid, 0)
      .Pci(0x14, 0)
      .Node(MESSAGING_DEVICE_PATH, MSG_USB_DP, {3, 0})
      .Build();
}

// A BBS node of the device type, and behind it the path of the group's first device.
Bytes BbsPath(uint16_t device_type, const std::string& name, const Bytes& device = {}) {
  Bytes body;
  PutLe16(&body, device_type);
  // The BBS node's status flags, left at zero; the name after them is ASCII and ends with a zero
  // byte.
  PutLe16(&body, 0);
  body.insert(body.end(), name.begin(), name.end());
  body.push_back(0);
  Bytes path = DevicePathBuilder().Node(BBS_DEVICE_PATH, BBS_BBS_DP, body).Build();
  path.insert(path.end(), device.begin(), device.end());
  return path;
}

Bytes Order(const std::vector<uint16_t>& numbers) {
  Bytes order;
  for (const uint16_t number : numbers) PutLe16(&order, number);
  return order;
}

// A legacy group: its BBS device type, its length and its devices' BBS indices.
void PutGroup(Bytes* order, uint32_t device_type, const std::vector<uint16_t>& devices) {
  PutLe32(order, device_type);
  // The length counts its own two bytes as well as the entries, but not the device type: two
  // devices give 2 * (2 + 1) = 6, and the group takes 10 bytes in all.
  PutLe16(order, static_cast<uint16_t>(sizeof(uint16_t) * (devices.size() + 1)));
  for (const uint16_t device : devices) PutLe16(order, device);
}

// Key#### for one key on the option, with the option's CRC.
Bytes KeyOption(const Bytes& option, uint16_t number, uint16_t scan_code, char16_t character) {
  // The key count sits in the top two bits of the key data, so 1 << 30 means one key, and the zero
  // bits below mean no shift keys.
  constexpr uint32_t kOneKey = 1u << 30;
  Bytes key;
  PutLe32(&key, kOneKey);
  // The CRC runs over the complete load option, so the caller must pass the same bytes that it
  // records under that Boot#### number.
  PutLe32(&key, static_cast<uint32_t>(crc32(0, option.data(), static_cast<uInt>(option.size()))));
  PutLe16(&key, number);
  PutLe16(&key, scan_code);
  PutLe16(&key, character);
  return key;
}

bool WriteBootSeeds(const std::string& folder) {
  constexpr uint16_t kF5 = 0x0F;
  const Bytes shell = LoadOption(kActive, u"UEFI Shell", FilePath(u"\\EFI\\BOOT\\BOOTX64.EFI"));
  const Bytes usb = LoadOption(kActive, u"USB Disk  ", UsbDiskPath(), {1, 2, 3});
  // The boot order lists option 1 twice and names an option 9 that has no record; option 3 is
  // inactive and option 4 is hidden. The driver order starts with an inactive driver.
  const Bytes uefi =
      BootRecords()
          .Add(kBootOption, 1, shell)
          .Add(kBootOption, 2, usb)
          .Add(kBootOption, 3, LoadOption(0, u"Network", FilePath(u"pxe.efi")))
          .Add(kBootOption, 4, LoadOption(kActive | kHidden, u"Recovery", FilePath(u"rec.efi")))
          .Add(kBootOrder, Order({3, 1, 9, 1, 4, 2}))
          .Add(kDriverOption, 1, LoadOption(kActive, u"Driver", FilePath(u"driver.efi")))
          .Add(kDriverOption, 2, LoadOption(0, u"Off", FilePath(u"off.efi")))
          .Add(kDriverOrder, Order({2, 1}))
          .Add(kKeyOption, 1, KeyOption(shell, 1, kF5, 0))
          .Add(kBootNext, Order({2}))
          .bytes();

  Bytes groups;
  PutGroup(&groups, BBS_TYPE_HARDDRIVE, {1, 2});
  PutGroup(&groups, BBS_TYPE_CDROM, {3});
  PutGroup(&groups, BBS_TYPE_USB, {4});
  // The entry becomes 0xFF05: index 5 with its high byte set, unlike the entries of the other
  // groups.
  PutGroup(&groups, BBS_TYPE_EMBEDDED_NETWORK, {5 | 0xFF00});
  const Bytes disabled = DevicePathBuilder().Acpi(kPciRootHid, 0).Pci(0x19, 0).Build();
  // Each of the four BBS options has a device type that matches one of the groups above, and the
  // order ends with a UEFI option. The USB option alone carries a device path behind its BBS node.
  const Bytes legacy =
      BootRecords()
          .Add(kBootOption, 5, LoadOption(kActive, u"", BbsPath(BBS_TYPE_HARDDRIVE, "HDD")))
          .Add(kBootOption, 6, LoadOption(kActive, u"", BbsPath(BBS_TYPE_CDROM, "CD")))
          .Add(kBootOption, 7,
               LoadOption(kActive, u"", BbsPath(BBS_TYPE_USB, "USB", UsbDiskPath())))
          .Add(kBootOption, 8, LoadOption(kActive, u"", BbsPath(BBS_TYPE_EMBEDDED_NETWORK, "NET")))
          .Add(kBootOption, 1, shell)
          .Add(kBootOrder, Order({5, 6, 7, 8, 1}))
          .Add(kLegacyDevOrder, groups)
          .Add(kDisabledDevs, disabled)
          .bytes();

  // The order record names option 2 before the record of option 2 comes.
  const Bytes first_option = BootRecords()
                                 .Add(kBootFlow, {7, 0, 0, 0})
                                 .Add(kBootOption, 1, shell)
                                 .Add(kBootOrder, Order({1, 2}))
                                 .Add(kBootOption, 2, usb)
                                 .bytes();

  // A free-name value starts with its own UTF-16 name and a zero, and the option's bytes follow.
  Bytes long_name;
  PutUtf16(&long_name, u"AVariableNameLongerThanTheFirstNameBufferOfTheListing");
  PutLe16(&long_name, 0);
  long_name.insert(long_name.end(), shell.begin(), shell.end());
  Bytes near_name;
  // Five digits, where a Boot#### name has four: it shares the prefix but is no boot option's
  // name.
  PutUtf16(&near_name, u"Boot00001");
  PutLe16(&near_name, 0);
  near_name.insert(near_name.end(), shell.begin(), shell.end());
  // The order names the highest number, 0xFFFF, and 0xA, whose record here is of the lower-case
  // kind; 0xFFFE has a record but no place in the order.
  const Bytes names = BootRecords()
                          .Add(kLowerCaseBootOption, 0xA, shell)
                          .Add(kBootOption, 0xFFFF, usb)
                          .Add(kBootOption, 0xFFFE, shell)
                          .Add(kFreeName, 60, long_name)
                          .Add(kFreeName, 9, near_name)
                          .Add(kBootOrder, Order({0xFFFF, 0xA}))
                          .bytes();

  return Write(folder + "/uefi", uefi) && Write(folder + "/legacy", legacy) &&
         Write(folder + "/first_option", first_option) && Write(folder + "/names", names);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s FORMS_DIR CONFIG_DIR CAPSULE_DIR BOOT_DIR\n", argv[0]);
    return 2;
  }
  const std::string forms = argv[1];
  const std::string config = argv[2];
  // NAME is "Config" as four hex digits per UTF-16 character, and PATH holds just an end-of-path
  // node. The GUID's first three fields each repeat one byte, so they read the same in either byte
  // order.
  const std::u16string header =
      u"GUID=44444444555566660807060504030201&NAME=0043006f006e006600690067&PATH=7fff0400";
  // The numbers are hexadecimal: WIDTH=10 means 16 bytes, matching the 32 digits of its VALUE. The
  // second answer also holds a name/value element, whose digits spell "Hi".
  const std::u16string answers[] = {
      header + u"&OFFSET=0&WIDTH=2&VALUE=1234&OFFSET=4&WIDTH=1&VALUE=7",
      header + u"&Str=00480069&OFFSET=1a&WIDTH=10&VALUE=0102030405060708090A0B0C0D0E0F10",
  };
  bool ok = Write(forms + "/questions", Questions()) &&
            Write(forms + "/expressions", Expressions()) && Write(forms + "/form_map", FormMap());
  int index = 0;
  for (const std::u16string& answer : answers) {
    std::vector<uint8_t> bytes = {4};  // the width the fuzzer reads a value with
    // Each character goes in as UTF-16 with the low byte first, after the width byte.
    for (const char16_t c : answer) {
      bytes.push_back(static_cast<uint8_t>(c));
      bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    ok = ok && Write(config + "/answer" + std::to_string(index++), bytes);
  }
  // The conditional binds last, so the exit code is 0 when the whole chain succeeded and 1 after
  // any failed write; a wrong argument count gives 2 above.
  return ok && WriteCapsules(argv[3]) && WriteBootSeeds(argv[4]) ? 0 : 1;
}
