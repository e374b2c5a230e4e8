// Pictures by file name, id and key: where the file layer looks for them, what is cached, what
// stands in for a missing one.
#include "gui/render/image_cache.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

#include "browser/lib/firmware_services.h"
#include "gmock/gmock.h"
#include "gui/render/graphics_stream.h"
#include "tests/fake/file_system.h"
#include "tests/fake/firmware_test.h"
#include "tests/gui/png_writer.h"
#include "uefi/image_provider.h"
#include "uefi/loaded_image.h"

namespace {

using ::testing::ElementsAre;

// WritePng only writes to a path, so the bytes make a round trip through a temporary file. The
// process id keeps processes apart and the counter keeps calls within one process apart.
std::vector<uint8_t> PngOf(uint32_t width, uint32_t height, uint32_t colour) {
  // Tests run side by side: each picture gets a file of its own.
  static int count = 0;
  const std::string path = ::testing::TempDir() + "picture-" + std::to_string(getpid()) + "-" +
                           std::to_string(count++) + ".png";
  WritePng(path, width, height, std::vector<uint32_t>(width * height, colour));
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(file), {});
  std::remove(path.c_str());
  return bytes;
}

class ImageCacheTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
    for (const char16_t* label : {u"ALPHA", u"BRAVO", u"CHARLIE", u"DELTA"}) {
      volumes_.push_back(std::make_unique<FakeFileSystem>(BootServices(), label));
    }
    // The driver was loaded from the third volume, fs2.
    EFI_LOADED_IMAGE_PROTOCOL* image = nullptr;
    BootServices()->handle_protocol(firmware().DriverImage(), &kLoadedImageProtocolGuid,
                                    reinterpret_cast<void**>(&image));
    image->device_handle = volumes_[2]->Handle();
    volumes_[1]->AddFile(u"invalid.png", PngOf(4, 4, 0xFF00FF));
    // The log belongs to the class, not to one volume, so it is emptied here for a test to see its
    // own opens only.
    FakeFileSystem::OpenLog().clear();
  }
  void TearDown() override {
    // A lookup that leaves a file open fails here, whichever test made it. The volumes go before
    // the base class takes down the firmware whose boot services they were made with.
    for (auto& volume : volumes_) EXPECT_EQ(volume->OpenFiles(), 0u);
    volumes_.clear();
    FirmwareTest::TearDown();
  }

  std::vector<std::unique_ptr<FakeFileSystem>> volumes_;
};

// The picture lies on DELTA, the last volume tried, so the log shows the full search order.
// CHARLIE, the driver's own volume, comes first and is not tried again in its usual place. The
// second lookup returns the same bitmap without opening anything.
TEST_F(ImageCacheTest, AFileUrlTriesTheOwnVolumeFirstThenTheOthersOnce) {
  volumes_[3]->AddFile(u"a.png", PngOf(6, 3, 0x00FF00));
  const SkBitmap* image = GetImageByFileName(GetDefaultImage(), "file://a.png");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 6);
  EXPECT_EQ(*image->getAddr32(0, 0) & 0xFFFFFF, 0x00FF00u);
  EXPECT_THAT(FakeFileSystem::OpenLog(),
              ElementsAre("CHARLIE:\\a.png", "ALPHA:\\a.png", "BRAVO:\\a.png", "DELTA:\\a.png"));
  FakeFileSystem::OpenLog().clear();
  EXPECT_EQ(GetImageByFileName(GetDefaultImage(), "file://a.png"), image);
  EXPECT_TRUE(FakeFileSystem::OpenLog().empty());
}

// A miss must not be remembered: the same name is asked for again once the file exists and has to
// give the 2 x 2 picture. The upper-case scheme is accepted too.
TEST_F(ImageCacheTest, AMissingFileShowsTheDefaultImageUntilItExists) {
  const SkBitmap* missing = GetImageByFileName(GetDefaultImage(), "FILE://b.png");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->width(), 4);
  EXPECT_EQ(*missing->getAddr32(1, 1) & 0xFFFFFF, 0xFF00FFu);
  volumes_[0]->AddFile(u"b.png", PngOf(2, 2, 0x0000FF));
  const SkBitmap* found = GetImageByFileName(GetDefaultImage(), "FILE://b.png");
  EXPECT_EQ(found->width(), 2);
  // Longer names than the table keeps, and a named volume that lacks the file.
  EXPECT_EQ(GetImageByFileName(GetDefaultImage(), ("file://" + std::string(250, 'x')).c_str()),
            missing);
  FakeFileSystem::OpenLog().clear();
  // The text after the scheme is first taken as a plain path on the driver's volume, then on the
  // volume it names. After that the rest of the path is tried on the other volumes, which brings
  // BRAVO up a second time.
  GetImageByFileName(GetDefaultImage(), "file://fs1:\\c.png");
  EXPECT_THAT(FakeFileSystem::OpenLog(),
              ElementsAre("CHARLIE:\\fs1:\\c.png", "BRAVO:\\c.png", "ALPHA:\\c.png",
                          "BRAVO:\\c.png", "DELTA:\\c.png"));
}

// The label starts with fs1, which is also BRAVO's short name. Matching only that prefix would
// pick a volume that has no d.png.
TEST_F(ImageCacheTest, AVolumeIsFoundByItsLabelAnUnderscoreMatchingASpace) {
  FakeFileSystem labelled(BootServices(), u"fs1 data");
  labelled.AddFile(u"d.png", PngOf(3, 3, 0x123456));
  VOLUME_FILE* file = OpenVolumePath("fs1_data:\\d.png", EFI_FILE_MODE_READ);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(GetVolumeFileSize(file), PngOf(3, 3, 0x123456).size());
  // The end of the file is a valid position, but one byte beyond is refused, and a read at the end
  // reports end of file rather than success with no bytes.
  EXPECT_EQ(SeekVolumeFile(file, 0, kSeekFromEnd), EFI_SUCCESS);
  EXPECT_EQ(SeekVolumeFile(file, 1, kSeekFromCurrent), EFI_NOT_FOUND);
  uint8_t byte = 0;
  UINTN count = 1;
  EXPECT_EQ(ReadVolumeFile(file, &byte, &count), EFI_END_OF_FILE);
  // A close with a spoiled tail signature must leave the file as it was, since the same pointer is
  // closed properly once the signature is restored.
  file->tail_signature = 0;
  EXPECT_EQ(CloseVolumeFile(file), EFI_INVALID_PARAMETER);
  file->tail_signature = kVolumeFileTailSignature;
  EXPECT_EQ(CloseVolumeFile(file), EFI_SUCCESS);
  // No volume answers to fs9, and a path without a volume name is refused here rather than
  // searched for.
  EXPECT_EQ(OpenVolumePath("fs9:\\d.png", EFI_FILE_MODE_READ), nullptr);
  EXPECT_EQ(OpenVolumePath("d.png", EFI_FILE_MODE_READ), nullptr);
}

TEST_F(ImageCacheTest, StreamsReadWholeOrNothing) {
  const uint8_t bytes[10] = {};
  // The stream stands at 8 of 10 bytes, so a read of 4 gets nothing and must not move the
  // position. For the huge count, 8 + 0xFFFFFFFF wraps to 7 in 32 bits, which would pass a check
  // of the end against 10.
  GRAPHICS_STREAM stream = {bytes, 8, kGraphicsStreamRead, 10, kGraphicsStreamMemory, nullptr};
  uint8_t buffer[4];
  EXPECT_EQ(ReadGraphicsStream(&stream, buffer, 4), 0u);
  EXPECT_EQ(stream.position, 8u);
  EXPECT_EQ(ReadGraphicsStream(&stream, buffer, 0xFFFFFFFF), 0u);
  EXPECT_EQ(SeekGraphicsStream(&stream, 10, kSeekFromStart), EFI_SUCCESS);
  EXPECT_EQ(SeekGraphicsStream(&stream, 11, kSeekFromStart), EFI_INVALID_PARAMETER);

  // The font opens by its exact name without touching a volume, as the empty log at the end shows.
  // The overlong file name is likewise refused before any open.
  GRAPHICS_STREAM* font = OpenGraphicsStreamForRead("DroidSans.ttf");
  ASSERT_NE(font, nullptr);
  EXPECT_GT(font->size, 10000u);
  CloseGraphicsStream(font);
  EXPECT_EQ(OpenGraphicsStreamForRead("droidsans.ttf"), nullptr);
  EXPECT_EQ(OpenGraphicsStreamForRead(("file://" + std::string(507, 'p')).c_str()), nullptr);
  EXPECT_TRUE(FakeFileSystem::OpenLog().empty());
}

TEST_F(ImageCacheTest, PixelsMadeInMemoryStayAliveWhileShownAndCopyNoMoreThanThePicture) {
  constexpr EFI_GUID kKey = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  std::vector<uint32_t> pixels(2 * 2 * 2, 0xFF112233);  // twice what a 2 x 2 picture holds
  // The call offers 32 bytes for a picture that holds 2 * 2 * 4 = 16. Copying by the byte count
  // would write past the bitmap.
  const SkBitmap* first =
      SetImageFromPixels(GetDefaultImage(), pixels.data(), pixels.size() * 4, 2, 2, kKey);
  ASSERT_NE(first, nullptr);
  // Copying an SkBitmap shares its pixels. The next call replaces the picture under the same key,
  // and must neither free nor overwrite the ones still shared here.
  const SkBitmap shown = *first;  // what a view keeps
  std::vector<uint32_t> other(4, 0xFF445566);
  SetImageFromPixels(GetDefaultImage(), other.data(), other.size() * 4, 2, 2, kKey);
  EXPECT_EQ(*shown.getAddr32(1, 1), 0xFF112233u);
  EXPECT_EQ(*GetImageById(GetDefaultImage(), kKey, 0)->getAddr32(1, 1), 0xFF445566u);
  // Without pixels or bytes: the default image.
  EXPECT_EQ(SetImageFromPixels(GetDefaultImage(), nullptr, 16, 2, 2, kKey)->width(), 4);
  EXPECT_EQ(SetImageFromPixels(GetDefaultImage(), other.data(), 0, 2, 2, kKey)->width(), 4);
}

// A provider that records what it was asked and serves one picture for every id.
struct PROVIDER_CALL {
  uint16_t id;
  int32_t index;
};
// The provider's entries are plain functions, so what they record and serve lives in globals.
std::vector<PROVIDER_CALL> gProviderCalls;
std::vector<uint8_t> gProviderPicture;

// This entry has no index parameter, so it records 0x7FFF to show in the log which of the two was
// called. For id 7 it reports success and a size but a null pointer, which the caller has to treat
// as no picture.
EFI_STATUS EFIAPI ProvideImage(IMAGE_PROVIDER_PROTOCOL*, const EFI_GUID*, uint16_t id,
                               const void** data, UINTN* size) {
  gProviderCalls.push_back({id, 0x7FFF});
  *data = id == 7 ? nullptr : gProviderPicture.data();
  *size = gProviderPicture.size();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ProvideSeriesImage(IMAGE_PROVIDER_PROTOCOL*, const EFI_GUID*, uint16_t id,
                                     uint32_t kind, int32_t index, const void** data, UINTN* size) {
  gProviderCalls.push_back({id, index});
  *data = gProviderPicture.data();
  *size = gProviderPicture.size();
  return EFI_SUCCESS;
}

// Ids 2384, 2385 and 2415 go to the series entry, with index -1 for the first and 0 for the
// others, while 100 goes to the plain one. Asking for 2384 under another set adds no call, so five
// lookups make four calls.
TEST_F(ImageCacheTest, ImagesByIdComeFromTheProviderOnceWhateverTheirSet) {
  IMAGE_PROVIDER_PROTOCOL provider = {&ProvideImage, &ProvideSeriesImage};
  EFI_HANDLE handle = nullptr;
  BootServices()->install_protocol_interface(&handle, &kImageProviderProtocolGuid,
                                             EFI_NATIVE_INTERFACE, &provider);
  gProviderPicture = PngOf(5, 5, 0xABCDEF);
  constexpr EFI_GUID kSet = {9, 9, 9, {9}};
  constexpr EFI_GUID kOtherSet = {8, 8, 8, {8}};
  const SkBitmap* image = GetImageById(GetDefaultImage(), kSet, 2384);
  EXPECT_EQ(image->width(), 5);
  EXPECT_EQ(GetImageById(GetDefaultImage(), kOtherSet, 2384), image);
  GetImageById(GetDefaultImage(), kSet, 2385);
  GetImageById(GetDefaultImage(), kSet, 2415);
  GetImageById(GetDefaultImage(), kSet, 100);
  ASSERT_EQ(gProviderCalls.size(), 4u);
  EXPECT_EQ(gProviderCalls[0].index, -1);
  EXPECT_EQ(gProviderCalls[1].index, 0);
  EXPECT_EQ(gProviderCalls[2].index, 0);
  EXPECT_EQ(gProviderCalls[3].index, 0x7FFF);
  // No data: the default image.
  EXPECT_EQ(GetImageById(GetDefaultImage(), kSet, 7)->width(), 4);
  // The provider is a local variable, so it must be uninstalled before the test returns.
  BootServices()->uninstall_protocol_interface(handle, &kImageProviderProtocolGuid, &provider);
}

}  // namespace
