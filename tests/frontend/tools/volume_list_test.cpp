// The tools' volumes as a person meets them: named fs0:\ and on in the firmware's order, with
// their size and a USB mark; files read, written and listed by such names; and sticks that are
// full, read-only or pulled out answering with a failure, never a success.
#include "frontend/tools/volume_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/fake/file_system.h"
#include "tests/fake/firmware_test.h"

namespace {

using ::testing::ElementsAre;

// Node subtypes have meaning only together with their type: 5 and 18 belong to messaging nodes, 1
// and 2 to media nodes.
constexpr uint8_t kMessaging = 3;
constexpr uint8_t kMedia = 4;
constexpr uint8_t kUsbNode = 5;
constexpr uint8_t kSataNode = 18;
constexpr uint8_t kHardDriveNode = 1;
constexpr uint8_t kCdRomNode = 2;

// The byte vectors are node bodies without the four-byte header, so 38 zero bytes make the 42-byte
// hard drive node of the UEFI specification.
std::vector<uint8_t> SataDisk() {
  return DevicePathBuilder()
      .Pci(0x1F, 2)
      .Node(kMessaging, kSataNode, std::vector<uint8_t>(6))
      .Node(kMedia, kHardDriveNode, std::vector<uint8_t>(38))
      .Build();
}
// A hub adds a USB node of its own, so two of them stand before the media node.
std::vector<uint8_t> UsbStickBehindHub() {
  return DevicePathBuilder()
      .Pci(0x14, 0)
      .Node(kMessaging, kUsbNode, {1, 0})
      .Node(kMessaging, kUsbNode, {3, 0})
      .Node(kMedia, kHardDriveNode, std::vector<uint8_t>(38))
      .Build();
}
// It differs from the stick in its last node: the bus is USB, but the medium is a CD-ROM.
std::vector<uint8_t> UsbCdRom() {
  return DevicePathBuilder()
      .Pci(0x14, 0)
      .Node(kMessaging, kUsbNode, {2, 0})
      .Node(kMedia, kCdRomNode, std::vector<uint8_t>(20))
      .Build();
}

// A null pointer becomes visible text, so a missing name fails the comparison instead of crashing
// the string constructor.
std::u16string Text(const CHAR16* text) { return text == nullptr ? u"(null)" : text; }

class VolumeListTest : public FirmwareTest {
 protected:
  // The base class goes first, because the firmware and system table handed on here are its own.
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
    CheckLeaksAtEnd();
  }
  // Teardown runs in reverse: the list is freed while the fake volumes and the firmware still
  // exist. It also runs after a failed ASSERT, so tests need not free the list themselves.
  void TearDown() override {
    FreeVolumeList();
    volumes_.clear();
    FirmwareTest::TearDown();
  }

  // Call order decides the number: the first volume added is fs0. The returned reference survives
  // later calls, since the vector moves only the pointers when it grows. An empty path leaves the
  // device path unset.
  FakeFileSystem& AddVolume(std::vector<uint8_t> path = {}, std::u16string label = u"STICK") {
    volumes_.push_back(std::make_unique<FakeFileSystem>(BootServices(), label));
    if (!path.empty()) volumes_.back()->SetDevicePath(std::move(path));
    return *volumes_.back();
  }

  // Writes `bytes` to a file opened for writing; the status WriteVolumeFile gave.
  EFI_STATUS WriteFile(const std::u16string& name, const std::vector<uint8_t>& bytes,
                       UINTN* written) {
    // UEFI accepts the create flag only together with read and write.
    EFI_FILE_PROTOCOL* file =
        OpenVolumeFile(&gVolumeList, name.c_str(),
                       EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE);
    // Here `written` is left untouched, so callers set it to 0 beforehand.
    if (file == nullptr) return EFI_NOT_FOUND;
    const EFI_STATUS status = WriteVolumeFile(file, bytes.data(), written, bytes.size());
    CloseVolumeFile(file);
    return status;
  }

  // Index n is the volume that the tests address as fsn.
  std::vector<std::unique_ptr<FakeFileSystem>> volumes_;
};

TEST_F(VolumeListTest, WithoutAFileSystemTheListStaysEmpty) {
  EXPECT_EQ(BuildVolumeList(), EFI_UNSUPPORTED);
  EXPECT_EQ(gVolumeList.volume_count, 0u);
  EXPECT_EQ(gVolumeList.usb_count, 0u);
  EXPECT_EQ(OpenVolumeFile(&gVolumeList, u"fs0:\\x", EFI_FILE_MODE_READ), nullptr);
}

TEST_F(VolumeListTest, VolumesAreNamedInOrderWithSizeAndUsbMark) {
  // A megabyte is 2^20 bytes here: 500 << 20 is 524288000 bytes and shows as 500 MB.
  AddVolume(SataDisk()).SetVolumeSize(500ull << 20);
  AddVolume(UsbStickBehindHub()).SetVolumeSize(64ull << 20);
  AddVolume(UsbCdRom());
  // Forty characters take 80 bytes even without a terminator. The volume must still be counted,
  // with its bare name as label.
  AddVolume({}, std::u16string(40, u'L'));  // a label too long for the 66-byte read
  ASSERT_EQ(BuildVolumeList(), EFI_SUCCESS);
  ASSERT_EQ(gVolumeList.volume_count, 4u);
  EXPECT_EQ(Text(gVolumeList.names[2]), u"fs2:\\");
  EXPECT_EQ(Text(gVolumeList.labels[0]), u"fs0:\\ [500 MB]");
  EXPECT_EQ(Text(gVolumeList.labels[3]), u"fs3:\\");
  // Only the stick behind the hub is USB: the CD-ROM on USB and the SATA disk are not.
  ASSERT_EQ(gVolumeList.usb_count, 1u);
  // The map leads from a place in the USB list to a place in the full list: USB entry 0 is volume
  // 1.
  EXPECT_EQ(gVolumeList.usb_index_map[0], 1u);
  EXPECT_EQ(Text(gVolumeList.usb_names[0]), u"fs1:\\");
  EXPECT_EQ(Text(gVolumeList.usb_labels[0]), u"fs1:\\ [USB 64 MB]");

  FreeVolumeList();
  EXPECT_EQ(gVolumeList.volume_count, 0u);
  EXPECT_EQ(gVolumeList.names, nullptr);
  FreeVolumeList();  // freeing an empty list is harmless
}

TEST_F(VolumeListTest, AFileIsOpenedByVolumeNameAndPath) {
  // Thirteen volumes make fs12 the last, so a parser that stopped after one digit would look on
  // fs1 and miss the file.
  for (int n = 0; n < 13; ++n) AddVolume();
  volumes_[12]->AddFile(u"boot", {'b', 'o', 'o', 't'});
  ASSERT_EQ(BuildVolumeList(), EFI_SUCCESS);
  EFI_FILE_PROTOCOL* file = OpenVolumeFile(&gVolumeList, u"fs12:\\boot", EFI_FILE_MODE_READ);
  ASSERT_NE(file, nullptr);
  uint8_t* bytes = nullptr;
  // A first information buffer that is too small is grown.
  EXPECT_EQ(ReadVolumeFile(file, &bytes, 8), 4u);
  EXPECT_EQ(std::string(bytes, bytes + 4), "boot");
  // The buffer that ReadVolumeFile hands out belongs to the caller.
  FreePoolBuffer(bytes);
  CloseVolumeFile(file);

  // In turn: no backslash after the colon, a number one past the last volume, and a file that does
  // not exist.
  for (const CHAR16* name : {u"fs12:boot", u"fs13:\\boot", u"fs12:\\none"}) {
    EXPECT_EQ(OpenVolumeFile(&gVolumeList, name, EFI_FILE_MODE_READ), nullptr);
  }
}

TEST_F(VolumeListTest, AListingKeepsFoldersAndFilesThatContainAPattern) {
  FakeFileSystem& volume = AddVolume();
  volume.AddFolder(u"a");
  volume.AddFolder(u"a\\sub");
  volume.AddFile(u"a\\bios.cap", std::vector<uint8_t>(1234));
  volume.AddFile(u"a\\x.cap.bak", {1});
  volume.AddFile(u"a\\x.Cap", {1});
  volume.AddFile(u"a\\notes.txt", {1});
  volume.AddFile(u"a\\B.CAP", {1, 2});
  ASSERT_EQ(BuildVolumeList(), EFI_SUCCESS);
  // The patterns match anywhere in a name and respect case: x.cap.bak stays, while x.Cap fits
  // neither. The folder sub stays without matching.
  DIRECTORY_LISTING* listing = ListDirectory(&gVolumeList, u"fs0:\\a\\", u".cap", u".CAP");
  ASSERT_NE(listing, nullptr);
  std::vector<std::u16string> names;
  for (UINTN i = 0; i < listing->entry_count; ++i) names.push_back(Text(listing->names[i]));
  EXPECT_THAT(names, ElementsAre(u"..", u"sub", u"bios.cap", u"x.cap.bak", u"B.CAP"));
  // The arrays run in parallel: index 0 is the parent entry, index 2 is bios.cap.
  EXPECT_EQ(listing->folder_flags[0], 1);
  EXPECT_EQ(listing->folder_flags[2], 0);
  EXPECT_EQ(listing->sizes[2], 1234u);
  EXPECT_EQ(listing->times[2].year, 2024);
  FreeDirectoryListing(listing);

  EXPECT_EQ(ListDirectory(&gVolumeList, u"fs0:\\missing\\", u".cap", u".CAP"), nullptr);
}

TEST_F(VolumeListTest, AWriteReplacesALongerFileWholly) {
  FakeFileSystem& volume = AddVolume();
  // Writing over the start alone would leave 97 old bytes behind the three new ones.
  volume.AddFile(u"a.CMO", std::vector<uint8_t>(100, 0xEE));
  ASSERT_EQ(BuildVolumeList(), EFI_SUCCESS);
  UINTN written = 0;
  EXPECT_EQ(WriteFile(u"fs0:\\a.CMO", {1, 2, 3}, &written), EFI_SUCCESS);
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(volume.File(u"a.CMO"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(VolumeListTest, AStickThatCannotTakeTheFileGivesAFailure) {
  // The size exceeds both limits below, 1000 and 2000 bytes, so neither stick can take the whole
  // file.
  const std::vector<uint8_t> bytes(4096, 0x42);
  const struct {
    const char* stick;
    void (*prepare)(FakeFileSystem&);
  } cases[] = {
      {"full", [](FakeFileSystem& v) { v.SetCapacity(1000); }},
      {"pulled out in mid-write", [](FakeFileSystem& v) { v.PullOutAfter(2000); }},
      {"read-only", [](FakeFileSystem& v) { v.SetReadOnly(true); }},
  };
  for (const auto& test : cases) {
    // Each case starts with a fresh volume, which is therefore fs0 again.
    FreeVolumeList();
    volumes_.clear();
    test.prepare(AddVolume());
    ASSERT_EQ(BuildVolumeList(), EFI_SUCCESS);
    UINTN written = 0;
    EXPECT_NE(WriteFile(u"fs0:\\shot.BMP", bytes, &written), EFI_SUCCESS) << test.stick;
    EXPECT_LT(written, bytes.size()) << test.stick;
  }
  // The read-only stick of the last case is still listed, and its root can be opened for reading.
  EFI_FILE_PROTOCOL* file = OpenVolumeFile(&gVolumeList, u"fs0:\\", EFI_FILE_MODE_READ);
  UINTN written = 0;
  EXPECT_EQ(WriteVolumeFile(file, nullptr, &written, 4), EFI_INVALID_PARAMETER);
  EXPECT_EQ(WriteVolumeFile(file, bytes.data(), nullptr, 4), EFI_INVALID_PARAMETER);
  CloseVolumeFile(file);
}

TEST_F(VolumeListTest, VolumeNumbersAndTrimmedTexts) {
  const struct {
    const CHAR16* name;
    UINTN index;
  } names[] = {
      {u"fs12:\\boot", 12}, {u"fs3", 3},   {u"fs 7:\\", 7},
      {u"ffss4:", 4},       {u"fs2x:", 2}, {u"fs99999999999999999999:", ~UINTN{0}},
  };
  // Letters f and s and blanks before the digits are skipped, and the first non-digit ends the
  // number: fs2x gives 2. Twenty nines exceed 64 bits and give the largest UINTN rather than a
  // wrapped value that could name a real volume.
  for (const auto& test : names) EXPECT_EQ(ParseVolumeIndex(test.name), test.index);

  const struct {
    const char16_t* before;
    const char16_t* after;
  } trims[] = {{u"  a b  ", u"a b"}, {u"    ", u""}, {u"abc", u"abc"}, {u"", u""}};
  for (const auto& test : trims) {
    // Trimming works in place, so it needs a writable copy of the literal.
    std::u16string text = test.before;
    TrimCharacter(text.data(), u' ');
    // The string object keeps its old length after the trim, so the result is read through c_str()
    // up to the new terminator.
    EXPECT_EQ(std::u16string(text.c_str()), test.after);
  }
}

}  // namespace
