// The capsule walk finds the flash driver's PE32 section wherever a board maker's tools put it,
// and treats every damaged or hostile layout as "not found".
#include "frontend/tools/capsule_walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "browser/lib/firmware_services.h"
#include "tests/fake/firmware_test.h"
#include "tests/frontend/tools/capsule_fixtures.h"

namespace {

constexpr EFI_GUID kUnknownWrapperGuid = {
    0x5b1b31a1, 0x9562, 0x11d2, {0x8e, 0x3f, 0x00, 0xa0, 0xc9, 0x69, 0x72, 0x3b}};
constexpr size_t kBlock = 4096;

// A decompressor that knows nothing of the standard kind; its presence lets the other kinds in.
EFI_STATUS EFIAPI RefuseInfo(EFI_DECOMPRESS_PROTOCOL*, const void*, uint32_t, uint32_t*,
                             uint32_t*) {
  return EFI_INVALID_PARAMETER;
}
EFI_STATUS EFIAPI RefuseDecompress(EFI_DECOMPRESS_PROTOCOL*, const void*, uint32_t, void*, uint32_t,
                                   void*, uint32_t) {
  return EFI_INVALID_PARAMETER;
}
// Both calls refuse, but the protocol has to be there: given a null one, the walk turns down even
// an LZMA section.
EFI_DECOMPRESS_PROTOCOL gDecompress = {&RefuseInfo, &RefuseDecompress};

class CapsuleWalkTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
    CheckLeaksAtEnd();
  }

  // The driver section's body found in `image`, or "" when the walk fails.
  std::string FindDriver(const Bytes& image, EFI_DECOMPRESS_PROTOCOL* decompress = &gDecompress) {
    CapsuleWalk walk(decompress);
    ByteSpan section;
    if (walk.FindSectionOfType(image, &kFlashDriverFileGuid, EFI_SECTION_PE32, &section) !=
        EFI_SUCCESS) {
      return "";
    }
    // The section is only a view, so its body is copied while the walk is still in scope.
    const ByteSpan body = SectionBody(section);
    return std::string(body.begin(), body.end());
  }
};

Bytes FvImageFile(const Bytes& volume) {
  return FfsFile(kOtherFileGuid, EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE,
                 {Section(EFI_SECTION_FIRMWARE_VOLUME_IMAGE, volume)});
}

TEST_F(CapsuleWalkTest, FindsTheDriverInEveryLayoutOfTheMakersTools) {
  const Bytes lzma = LzmaOfDriverSection();
  // 20 is the unpacked size of the driver section: a 4-byte header and the 16 characters of
  // kDriverBody.
  const Bytes nested_volume = DriverVolume({CompressionSection(2, 20, lzma)});
  // The volume inside a volume takes the longest way: CRC-32 wrapper, volume section, the driver's
  // file, then the LZMA section within it.
  const struct {
    const char* layout;
    Bytes image;
  } cases[] = {
      {"plain", DriverVolume({DriverSection()})},
      {"after a block of other bytes",
       Concat({Bytes(kBlock, 0x5A), DriverVolume({DriverSection()})})},
      {"stored uncompressed", DriverVolume({CompressionSection(0, 20, DriverSection())})},
      {"LZMA compression", DriverVolume({CompressionSection(2, 20, lzma)})},
      {"LZMA wrapper", DriverVolume({WrappedSection(kLzmaCustomDecompressGuid, lzma, false)})},
      {"CRC-32 wrapper",
       DriverVolume({WrappedSection(kCrc32GuidedSectionGuid, DriverSection(), true)})},
      {"behind an unknown wrapper that is passed over",
       DriverVolume({WrappedSection(kUnknownWrapperGuid, Bytes(8, 0), false), DriverSection()})},
      {"in a volume inside a compressed volume file",
       FirmwareVolume({FfsFile(
           kOtherFileGuid, EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE,
           {WrappedSection(kCrc32GuidedSectionGuid,
                           Section(EFI_SECTION_FIRMWARE_VOLUME_IMAGE, nested_volume), true)})})},
      {"in the second of two volumes",
       Concat({FirmwareVolume({FfsFile(kOtherFileGuid, EFI_FV_FILETYPE_DRIVER, {DriverSection()})}),
               DriverVolume({DriverSection()})})},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(FindDriver(test.image), kDriverBody) << test.layout;
  }
}

TEST_F(CapsuleWalkTest, RefusesWhatIsNotWhereTheToolsPutIt) {
  Bytes bad_crc = DriverVolume({WrappedSection(kCrc32GuidedSectionGuid, DriverSection(), true)});
  // The last byte of the driver's body: inside the data the CRC covers.
  const size_t body_at =
      std::string_view(reinterpret_cast<const char*>(bad_crc.data()), bad_crc.size())
          .find(kDriverBody);
  // One changed bit in the body leaves every header and size as it was, so the checksum is what
  // refuses the section.
  bad_crc[body_at] ^= 1;
  // Several layouts are close to one that works above: 512 bytes in front instead of 4096, the
  // LZMA section without a protocol, the driver inside the unknown wrapper instead of after it.
  const struct {
    const char* layout;
    Bytes image;
    EFI_DECOMPRESS_PROTOCOL* decompress;
  } cases[] = {
      {"volume off a 4-KiB step", Concat({Bytes(512, 0), DriverVolume({DriverSection()})}),
       &gDecompress},
      {"data that fail their CRC-32", bad_crc, &gDecompress},
      {"compression without the firmware's decompressor",
       DriverVolume({CompressionSection(2, 20, LzmaOfDriverSection())}), nullptr},
      {"an unknown wrapper's contents",
       DriverVolume({WrappedSection(kUnknownWrapperGuid, DriverSection(), false)}), &gDecompress},
      {"standard compression the decompressor refuses",
       DriverVolume({CompressionSection(1, 20, Bytes(16, 1))}), &gDecompress},
      {"no volume at all", Bytes(3 * kBlock, 0), &gDecompress},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(FindDriver(test.image, test.decompress), "") << test.layout;
  }
}

// Puts a 24-bit little-endian size at `at`.
void PutSize(Bytes& bytes, size_t at, uint32_t size) {
  // Writes three bytes and leaves the fourth alone, which in a section header is the type. 0x10000
  // becomes 00 00 01.
  bytes[at] = static_cast<uint8_t>(size);
  bytes[at + 1] = static_cast<uint8_t>(size >> 8);
  bytes[at + 2] = static_cast<uint8_t>(size >> 16);
}

TEST_F(CapsuleWalkTest, DamagedSizesEndTheWalkInsteadOfRunningPastTheBuffer) {
  const Bytes good = DriverVolume({DriverSection()});
  // The volume header takes 0x48 bytes. The other file is a 24-byte header, a 4-byte section
  // header and one byte; after its padding the driver's file starts at 104 and its section at 128.
  const size_t first_file = 0x48;
  const size_t driver_file = first_file + 32;  // the other file is 29 bytes, padded to 32
  const size_t driver_section = driver_file + sizeof(EFI_FFS_FILE_HEADER);
  // A file's size is at byte 20 of its header, a section's at byte 0. The first two cases damage
  // the file in front of the driver's, so the walk must stop before reaching it. 0x800 = 2048 is
  // far past the driver's file of 44 bytes.
  const struct {
    const char* damage;
    size_t at;
    uint32_t size;
  } cases[] = {
      {"a file of size 0", first_file + 20, 0},
      {"a file larger than its volume", first_file + 20, 0x10000},
      {"a section of size 0", driver_section, 0},
      {"a section smaller than its header", driver_section, 3},
      {"a section past its file", driver_section, 0x800},
  };
  for (const auto& test : cases) {
    Bytes image = good;
    PutSize(image, test.at, test.size);
    EXPECT_EQ(FindDriver(image), "") << test.damage;
  }
  // A volume that claims to be longer than the buffer is walked up to the buffer's end.
  Bytes cut = good;
  // Cut to 128 + 4 + 16 = 148 bytes, the buffer ends with the last byte of the body, which is
  // still found; with one byte fewer the section no longer fits.
  cut.resize(driver_section + 4 + kDriverBody.size());
  EXPECT_EQ(FindDriver(cut), kDriverBody);
  cut.resize(cut.size() - 1);
  EXPECT_EQ(FindDriver(cut), "");
}

TEST_F(CapsuleWalkTest, LzmaThatLiesAboutItsSizeIsRefusedWithoutTheAllocation) {
  // The LZMA header is one byte of properties, four of dictionary size and eight of unpacked size
  // from byte 5, lowest first. Byte 8 set to 0x7F makes that size 0x7F000014.
  Bytes huge = LzmaOfDriverSection();
  huge[8] = 0x7F;  // states 2 GiB
  Bytes short_of = LzmaOfDriverSection();
  short_of[5] = 30;  // states more than the stream holds
  Bytes cut = LzmaOfDriverSection();
  // Ends inside the 13-byte LZMA header.
  cut.resize(12);
  // An equal count after the walk shows that the stated size was refused before pool memory was
  // asked for.
  const uint64_t before = firmware().pool().AllocationCount();
  EXPECT_EQ(FindDriver(DriverVolume({CompressionSection(2, 20, huge)})), "");
  EXPECT_EQ(firmware().pool().AllocationCount(), before);
  for (const Bytes& stream : {short_of, cut}) {
    EXPECT_EQ(FindDriver(DriverVolume({CompressionSection(2, 20, stream)})), "");
  }
}

TEST_F(CapsuleWalkTest, NestingIsCapped) {
  Bytes image = DriverVolume({DriverSection()});
  // Twelve wrappings must fail and three must pass, so the walk's depth limit has to lie between
  // them.
  for (int level = 0; level < 12; ++level) image = FirmwareVolume({FvImageFile(image)});
  EXPECT_EQ(FindDriver(image), "");
  Bytes shallow = DriverVolume({DriverSection()});
  for (int level = 0; level < 3; ++level) shallow = FirmwareVolume({FvImageFile(shallow)});
  EXPECT_EQ(FindDriver(shallow), kDriverBody);
}

}  // namespace
