// The logo decoders over files that the usual tools made, compared with a reference decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "browser/lib/firmware_services.h"
#include "browser/lib/image_scaling.h"
#include "browser/lib/pool.h"
#include "post/flow/logo_decoders.h"
#include "tests/fake/firmware_test.h"
#include "tests/test_pictures.h"

namespace {

using test_pictures::Read;

class LogoDecoderTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
  }
};

// A logo file as a user makes it, and what the decoders must make of it: the reference's pixels
// within `tolerance` (mean within `mean_hundredths` of a level), or a refusal.
struct LOGO_CASE {
  const char* name;
  std::vector<uint8_t> file;
  const char* reference;  // null: refused
  int tolerance;
  int mean_hundredths;
};

std::vector<LOGO_CASE> LogoCases() {
  // The JPEG tools' decoder rounds the transform to nearest, ours down.
  constexpr int kJpegTolerance = 4, kJpegMean = 160;
  return {
      {"1-bit, 40-byte header", Read("bmp1.bmp"), "bmp1", 0, 0},
      {"1-bit, ImageMagick's header", Read("bmp1_default.bmp"), "bmp1_default", 0, 0},
      {"4-bit", Read("bmp4.bmp"), "bmp4", 0, 0},
      {"4-bit run-length", test_pictures::RunLength4(Read("bmp4.bmp")), "bmp4", 0, 0},
      {"8-bit", Read("bmp8.bmp"), "bmp8", 0, 0},
      {"8-bit run-length", Read("bmp8_default.bmp"), "bmp8_default", 0, 0},
      // Five or six bits a colour, widened to eight by each decoder's own rounding.
      {"16-bit colour masks", Read("bmp16_default.bmp"), "bmp16_default", 1, 50},
      {"24-bit", Read("bmp24.bmp"), "bmp24", 0, 0},
      {"24-bit top-down", test_pictures::TopDown(Read("bmp24.bmp")), "bmp24", 0, 0},
      {"32-bit", Read("bmp32.bmp"), "bmp32", 0, 0},
      {"32-bit colour masks", Read("bmp32_default.bmp"), "bmp32_default", 0, 0},
      {"JPEG 4:4:4", Read("jpeg444.jpg"), "jpeg444", kJpegTolerance, kJpegMean},
      {"JPEG 4:2:2", Read("jpeg422.jpg"), "jpeg422", kJpegTolerance, kJpegMean},
      {"JPEG 4:4:0", Read("jpeg440.jpg"), "jpeg440", kJpegTolerance, kJpegMean},
      {"JPEG 4:2:0", Read("jpeg420.jpg"), "jpeg420", kJpegTolerance, kJpegMean},
      {"JPEG 4:1:1", Read("jpeg411.jpg"), "jpeg411", kJpegTolerance, kJpegMean},
      {"JPEG grey", Read("jpeg_grey.jpg"), "jpeg_grey", kJpegTolerance, kJpegMean},
      {"JPEG grey by ImageMagick", Read("jpeg_grey_magick.jpg"), "jpeg_grey_magick", kJpegTolerance,
       kJpegMean},
      {"JPEG by ImageMagick", Read("jpeg_magick.jpg"), "jpeg_magick", kJpegTolerance, kJpegMean},
      {"JPEG with restart intervals", Read("jpeg_restart.jpg"), "jpeg_restart", kJpegTolerance,
       kJpegMean},
      {"JPEG Exif without JFIF", test_pictures::ExifInsteadOfJfif(Read("jpeg420.jpg")), "jpeg420",
       kJpegTolerance, kJpegMean},
      {"JPEG progressive", Read("jpeg_progressive.jpg"), nullptr, 0, 0},
      {"JPEG without its end", test_pictures::WithoutEnd(Read("jpeg420.jpg")), nullptr, 0, 0},
  };
}

TEST_F(LogoDecoderTest, RealFilesShowAsTheirReferenceOrAreRefused) {
  for (const LOGO_CASE& test : LogoCases()) {
    SCOPED_TRACE(test.name);
    ASSERT_GT(test.file.size(), 4u);
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels = nullptr;
    UINTN size = 0, height = 0, width = 0;
    EFI_STATUS status = EFI_UNSUPPORTED;
    if (test.file[0] == 'B') {
      status = DecodeBmpImage(test.file, &pixels, &size, &height, &width);
    } else {
      uint32_t jpeg_height = 0, jpeg_width = 0, row_length = 0;
      status = DecodeJpegImage(test.file, &pixels, &size, &jpeg_height, &jpeg_width, &row_length);
      if (status == EFI_SUCCESS) EXPECT_EQ(row_length, jpeg_width);
      height = jpeg_height;
      width = jpeg_width;
    }
    PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> owned(pixels);
    if (test.reference == nullptr) {
      EXPECT_EQ(status, EFI_UNSUPPORTED);
      continue;
    }
    ASSERT_EQ(status, EFI_SUCCESS);
    const std::vector<uint8_t> reference = Read(std::string(test.reference) + ".rgb");
    ASSERT_EQ(width, 52u);
    ASSERT_EQ(height, 30u);
    ASSERT_EQ(reference.size(), width * height * 3);
    const test_pictures::DISTANCE distance =
        test_pictures::Compare(reference, width * height, [&](size_t i) {
          return std::tuple<int, int, int>{pixels[i].red, pixels[i].green, pixels[i].blue};
        });
    EXPECT_LE(distance.worst, test.tolerance);
    EXPECT_LE(distance.mean_hundredths, test.mean_hundredths);
  }
}

// Every block adds the largest DC difference: the arithmetic stays in range (the sanitizers
// watch), and the picture is what such a file says, as bright as each component goes.
TEST_F(LogoDecoderTest, ACraftedDcRunStaysInRange) {
  const std::vector<uint8_t> file = test_pictures::EveryBlockAddsTheLargestDc();
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels = nullptr;
  UINTN size = 0;
  uint32_t height = 0, width = 0, row_length = 0;
  ASSERT_EQ(DecodeJpegImage(file, &pixels, &size, &height, &width, &row_length), EFI_SUCCESS);
  PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> owned(pixels);
  EXPECT_EQ(pixels[uint64_t{width} * height - 1].red, 255);
}

// The reason a decoder gives for a refused file names what is wrong with it; a file it shows has
// none.
TEST_F(LogoDecoderTest, ARefusalSaysWhatKindOfFileWasRefused) {
  constexpr uint8_t kBaselineFrame[] = {0xFF, 0xC0};
  std::vector<uint8_t> twelve_bit = Read("jpeg420.jpg");
  const auto frame = std::search(twelve_bit.begin(), twelve_bit.end(), std::begin(kBaselineFrame),
                                 std::end(kBaselineFrame));
  ASSERT_NE(frame, twelve_bit.end());
  frame[4] = 12;  // the precision after the marker and the length
  std::vector<uint8_t> os2 = Read("bmp24.bmp");
  test_pictures::PutLe32(&os2, 14, 12);  // the oldest header, of 12 bytes
  const std::vector<uint8_t> bmp = Read("bmp24.bmp");
  std::vector<uint8_t> huge = bmp;
  test_pictures::PutLe32(&huge, 18, 0x10000);
  test_pictures::PutLe32(&huge, 22, 0x10000);
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    LogoRefusal refusal;
  } kCases[] = {
      {"JPEG 4:2:0", Read("jpeg420.jpg"), LogoRefusal::kNone},
      {"BMP 24-bit", bmp, LogoRefusal::kNone},
      {"JPEG progressive", Read("jpeg_progressive.jpg"), LogoRefusal::kJpegProgressive},
      {"JPEG 12-bit", twelve_bit, LogoRefusal::kJpegKind},
      {"JPEG without its end", test_pictures::WithoutEnd(Read("jpeg420.jpg")),
       LogoRefusal::kDamaged},
      {"BMP with a 12-byte header", os2, LogoRefusal::kBmpKind},
      {"BMP cut short", std::vector<uint8_t>(bmp.begin(), bmp.end() - 1), LogoRefusal::kDamaged},
      {"BMP of 2^32 pixels", huge, LogoRefusal::kTooLarge},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels = nullptr;
    UINTN size = 0, height = 0, width = 0;
    uint32_t jpeg_height = 0, jpeg_width = 0, row_length = 0;
    LogoRefusal refusal = LogoRefusal::kTooLarge;
    const EFI_STATUS status =
        test.file[0] == 'B' ? DecodeBmpImage(test.file, &pixels, &size, &height, &width, &refusal)
                            : DecodeJpegImage(test.file, &pixels, &size, &jpeg_height, &jpeg_width,
                                              &row_length, &refusal);
    PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> owned(pixels);
    EXPECT_EQ(status, test.refusal == LogoRefusal::kNone ? EFI_SUCCESS : EFI_UNSUPPORTED);
    EXPECT_EQ(refusal, test.refusal);
  }
}

TEST_F(LogoDecoderTest, ShortOrEmptyBmpsAreRefused) {
  std::vector<uint8_t> file = Read("bmp24.bmp");
  ASSERT_FALSE(file.empty());
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels = nullptr;
  UINTN size = 0, height = 0, width = 0;
  std::vector<uint8_t> cut(file.begin(), file.end() - 1);
  EXPECT_EQ(DecodeBmpImage(cut, &pixels, &size, &height, &width), EFI_UNSUPPORTED);
  std::vector<uint8_t> run_length = Read("bmp8_default.bmp");
  run_length.resize(run_length.size() - 4);  // without its last codes
  EXPECT_EQ(DecodeBmpImage(run_length, &pixels, &size, &height, &width), EFI_UNSUPPORTED);
  file[18] = 0;  // width 0
  EXPECT_EQ(DecodeBmpImage(file, &pixels, &size, &height, &width), EFI_UNSUPPORTED);
  EXPECT_EQ(pixels, nullptr);
}

TEST(LogoScaling, BilinearStepsBlendNeighboursAndKeepTheReservedByte) {
  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL source[4] = {
      {10, 20, 30, 0}, {51, 101, 201, 0}, {0, 0, 0, 0}, {255, 255, 255, 0}};
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> target(16, {1, 2, 3, 0xAA});
  ScaleImageBilinear(source, 2, 2, target.data(), 4, 4);
  // Half-way between the first two pixels of the top row, rounded down.
  EXPECT_EQ(target[1].blue, 30);
  EXPECT_EQ(target[1].green, 60);
  EXPECT_EQ(target[1].red, 115);
  // Past the last source column the right neighbour is the pixel itself.
  EXPECT_EQ(target[3].blue, 51);
  EXPECT_EQ(target[3].red, 201);
  for (const EFI_GRAPHICS_OUTPUT_BLT_PIXEL& pixel : target) EXPECT_EQ(pixel.reserved, 0xAA);

  // An empty target is left alone.
  ScaleImageBilinear(source, 2, 2, target.data(), 0, 4);
  ScaleImageBilinear(source, 2, 2, target.data(), 4, 0);
  EXPECT_EQ(target[1].blue, 30);
}

}  // namespace
