// The board's image provider over an archive laid out as the build packs it.
#include "reference-board/drivers/images/image_provider.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "reference-board/common/volume_section.h"
#include "tests/fake/ffs_builder.h"
#include "tests/fake/firmware_test.h"

namespace {

// Archive writes this GUID into its header, and Fetched and FetchedMember ask for it, so a lookup
// under any other GUID has to miss.
constexpr EFI_GUID kImageSet = {
    0xCC5840D2, 0xD8EA, 0x459E, {0xBA, 0xF4, 0x34, 0x9A, 0xC7, 0x10, 0xEB, 0xBE}};
constexpr EFI_GUID kOtherSet = {
    0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

struct IMAGE {
  uint16_t id;
  std::vector<uint8_t> file;
};

void Append(std::vector<uint8_t>& out, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

// Lays out the header, then one index entry per image, then the files back to back in the same
// order. Entries keep the order of the argument, and the refusal test below shows that ids must
// ascend, so callers list images by rising id.
std::vector<uint8_t> Archive(const std::vector<IMAGE>& images) {
  IMAGE_ARCHIVE_HEADER header = {kImageArchiveSignature, kImageArchiveVersion,
                                 static_cast<uint16_t>(images.size()), kImageSet};
  std::vector<uint8_t> out;
  Append(out, &header, sizeof(header));
  // Offsets count from the start of the archive, so the first file begins after the header and the
  // whole index. With the four images of SeriesAndCursor, of 1, 2, 3 and 3 bytes, the files start
  // 0, 1, 3 and 6 bytes past the index.
  uint32_t offset = sizeof(header) + images.size() * sizeof(IMAGE_ARCHIVE_ENTRY);
  for (const IMAGE& image : images) {
    IMAGE_ARCHIVE_ENTRY entry = {image.id, 0, offset, static_cast<uint32_t>(image.file.size())};
    Append(out, &entry, sizeof(entry));
    offset += image.file.size();
  }
  for (const IMAGE& image : images) Append(out, image.file.data(), image.file.size());
  return out;
}

// A series of three frames from 2385, and a single image.
std::vector<IMAGE> SeriesAndCursor() {
  return {{2385, {'a'}}, {2386, {'b', 'b'}}, {2387, {'c', 'c', 'c'}}, {2560, {'p', 'n', 'g'}}};
}

// Folds any error into the text "missing" so that hits and misses compare as plain strings. The
// string is built with the returned size because the file bytes carry no terminator.
std::string Fetched(ImageProvider& provider, uint16_t id) {
  IMAGE_PROVIDER_PROTOCOL* protocol = provider.Protocol();
  const void* data = nullptr;
  UINTN size = 0;
  if (EFI_ERROR(protocol->get_image(protocol, &kImageSet, id, &data, &size))) return "missing";
  return std::string(static_cast<const char*>(data), size);
}

// The id and the index together name the series: its first id is id minus index, and the index is
// then wrapped into the length.
std::string FetchedMember(ImageProvider& provider, uint16_t id, uint32_t length, int32_t index) {
  IMAGE_PROVIDER_PROTOCOL* protocol = provider.Protocol();
  const void* data = nullptr;
  UINTN size = 0;
  if (EFI_ERROR(
          protocol->get_series_image(protocol, &kImageSet, id, length, index, &data, &size))) {
    return "missing";
  }
  return std::string(static_cast<const char*>(data), size);
}

TEST(ImageProvider, ServesEachImageOfItsSetByIdAndNothingElse) {
  const std::vector<uint8_t> bytes = Archive(SeriesAndCursor());
  const std::optional<ImageArchive> archive = ImageArchive::Parse(bytes);
  ASSERT_TRUE(archive);
  ImageProvider provider(*archive);

  EXPECT_EQ(Fetched(provider, 2560), "png");
  EXPECT_EQ(Fetched(provider, 2386), "bb");
  EXPECT_EQ(Fetched(provider, 2561), "missing");

  IMAGE_PROVIDER_PROTOCOL* protocol = provider.Protocol();
  // Both outputs start with values that are neither null nor zero, so the checks below prove that
  // a failed lookup clears them.
  const void* data = &bytes;
  UINTN size = 7;
  EXPECT_EQ(protocol->get_image(protocol, &kOtherSet, 2560, &data, &size), EFI_NOT_FOUND);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
}

TEST(ImageProvider, SeriesMembersWrapRoundSoTheOneBeforeTheFirstIsTheLast) {
  const std::vector<uint8_t> bytes = Archive(SeriesAndCursor());
  const std::optional<ImageArchive> archive = ImageArchive::Parse(bytes);
  ASSERT_TRUE(archive);
  ImageProvider provider(*archive);

  // The caller names a member by any id with its index: 2384 with -1 is the series from 2385.
  EXPECT_EQ(FetchedMember(provider, 2384, 3, -1), "ccc");
  EXPECT_EQ(FetchedMember(provider, 2385, 3, 0), "a");
  // 2387 - 2 and 2388 - 3 both lead back to 2385. Index 2 is the last of three members, and index
  // 3 wraps to 0, the first.
  EXPECT_EQ(FetchedMember(provider, 2387, 3, 2), "ccc");
  EXPECT_EQ(FetchedMember(provider, 2388, 3, 3), "a");
  // A series of length zero has no member to wrap to, so the call must fail even though image 2385
  // exists.
  EXPECT_EQ(FetchedMember(provider, 2385, 0, 0), "missing");
}

TEST(ImageArchive, RefusesAnIndexThatDoesNotHoldTogether) {
  const std::vector<uint8_t> good = Archive(SeriesAndCursor());
  struct CASE {
    const char* what;
    size_t offset;
    uint8_t value;
  };
  const size_t first_entry = sizeof(IMAGE_ARCHIVE_HEADER);
  // Each case overwrites one byte of a good archive. For the ids, the second entry's 2386 is
  // 0x0952, and a low byte of 0x50 makes it 2384, below the 2385 before it. A size byte of 0xFF
  // claims 255 bytes for a file of one, and 0xFF in the second offset byte moves the file past
  // 65000.
  const CASE cases[] = {
      {"signature", 0, 'X'},
      {"version", 4, 9},
      {"more entries than bytes", 6, 0xFF},
      {"ids out of order", first_entry + sizeof(IMAGE_ARCHIVE_ENTRY), 0x50},
      {"file beyond the end", first_entry + offsetof(IMAGE_ARCHIVE_ENTRY, size), 0xFF},
      {"offset beyond the end", first_entry + offsetof(IMAGE_ARCHIVE_ENTRY, offset) + 1, 0xFF},
  };
  // The untouched archive has to parse first, or the refusals below would prove nothing about the
  // patched bytes.
  ASSERT_TRUE(ImageArchive::Parse(good));
  for (const CASE& c : cases) {
    std::vector<uint8_t> bad = good;
    bad[c.offset] = c.value;
    EXPECT_FALSE(ImageArchive::Parse(bad)) << c.what;
  }
  EXPECT_FALSE(ImageArchive::Parse(ByteSpan(good).first(sizeof(IMAGE_ARCHIVE_HEADER) - 1)));
}

class ImageArchiveInVolume : public FirmwareTest {};

TEST_F(ImageArchiveInVolume, TheProviderFindsItsArchiveInWhicheverVolumeHoldsIt) {
  void* data = nullptr;
  UINTN size = 0;
  // With no archive in a volume yet, the read reports not found, which ties the later success to
  // the file added below.
  EXPECT_EQ(ReadVolumeRawSection(BootServices(), kImageArchiveFileGuid, &data, &size),
            EFI_NOT_FOUND);

  const std::vector<uint8_t> archive = Archive(SeriesAndCursor());
  firmware().boot_volume().AddFile({.name = kImageArchiveFileGuid,
                                    .type = EFI_FV_FILETYPE_FREEFORM,
                                    .attributes = 0,
                                    .sections = RawSection(archive)});
  ASSERT_EQ(ReadVolumeRawSection(BootServices(), kImageArchiveFileGuid, &data, &size), EFI_SUCCESS);
  const std::optional<ImageArchive> parsed =
      ImageArchive::Parse(ByteSpan(static_cast<const uint8_t*>(data), size));
  ASSERT_TRUE(parsed);
  ImageProvider provider(*parsed);
  EXPECT_EQ(Fetched(provider, 2560), "png");
  // The section came back in a pool buffer that the caller frees. The archive was parsed over that
  // memory, so it goes after the last fetch.
  BootServices()->free_pool(data);
}

}  // namespace
