// The logo decoders over files that ImageMagick made, compared with ImageMagick's own decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "browser/lib/firmware_services.h"
#include "browser/lib/image_scaling.h"
#include "browser/lib/pool.h"
#include "post/flow/logo_decoders.h"
#include "tests/fake/firmware_test.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& name) {
  std::ifstream file(std::string(FOYER_TEST_PICTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class LogoDecoderTest : public FirmwareTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
  }
};

TEST_P(LogoDecoderTest, BmpAgreesWithImageMagickExactly) {
  const std::string name = "bmp" + std::to_string(GetParam());
  const std::vector<uint8_t> file = ReadFile(name + ".bmp");
  const std::vector<uint8_t> expected = ReadFile(name + ".rgb");
  ASSERT_FALSE(file.empty());
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels = nullptr;
  UINTN size = 0, height = 0, width = 0;
  ASSERT_EQ(DecodeBmpImage(file, &pixels, &size, &height, &width), EFI_SUCCESS);
  PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> owned(pixels);
  ASSERT_EQ(width, 13u);
  ASSERT_EQ(height, 7u);
  ASSERT_EQ(expected.size(), width * height * 3);
  for (UINTN i = 0; i < width * height; ++i) {
    EXPECT_EQ(pixels[i].red, expected[3 * i]) << "pixel " << i;
    EXPECT_EQ(pixels[i].green, expected[3 * i + 1]) << "pixel " << i;
    EXPECT_EQ(pixels[i].blue, expected[3 * i + 2]) << "pixel " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, LogoDecoderTest, ::testing::Values(1, 4, 8, 24, 32));

TEST_F(FirmwareTest, ShortOrEmptyBmpsAreRefused) {
  KeepFirmwareServices(firmware().DriverImage(), SystemTable());
  std::vector<uint8_t> file = ReadFile("bmp24.bmp");
  ASSERT_FALSE(file.empty());
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels = nullptr;
  UINTN size = 0, height = 0, width = 0;
  std::vector<uint8_t> cut(file.begin(), file.end() - 1);
  EXPECT_EQ(DecodeBmpImage(cut, &pixels, &size, &height, &width), EFI_UNSUPPORTED);
  file[18] = 0;  // width 0
  EXPECT_EQ(DecodeBmpImage(file, &pixels, &size, &height, &width), EFI_UNSUPPORTED);
  EXPECT_EQ(pixels, nullptr);
}

// ImageMagick's own decoding of the same file. The two round the transform differently, and
// ImageMagick's library smooths the halved colour planes of 4:2:0 where ours repeats them.
class JpegLogoTest : public LogoDecoderTest {};

TEST_P(JpegLogoTest, BaselineJpegAgreesWithImageMagickClosely) {
  const int tolerance = GetParam() == 444 ? 6 : 12;
  constexpr int kMeanTolerance = 2;
  const std::string name = "jpeg" + std::to_string(GetParam());
  const std::vector<uint8_t> file = ReadFile(name + ".jpg");
  const std::vector<uint8_t> expected = ReadFile(name + ".rgb");
  ASSERT_FALSE(file.empty());
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels = nullptr;
  UINTN size = 0;
  uint32_t height = 0, width = 0, row_length = 0;
  ASSERT_EQ(DecodeJpegImage(file, &pixels, &size, &height, &width, &row_length), EFI_SUCCESS);
  PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> owned(pixels);
  ASSERT_EQ(row_length, width);
  ASSERT_EQ(width, 48u);
  ASSERT_EQ(height, 32u);
  ASSERT_EQ(expected.size(), width * height * 3);
  int worst = 0;
  long total = 0;
  for (UINTN i = 0; i < width * height; ++i) {
    for (const int difference : {std::abs(pixels[i].red - expected[3 * i]),
                                 std::abs(pixels[i].green - expected[3 * i + 1]),
                                 std::abs(pixels[i].blue - expected[3 * i + 2])}) {
      worst = std::max(worst, difference);
      total += difference;
    }
  }
  EXPECT_LE(worst, tolerance);
  EXPECT_LE(total / static_cast<long>(width * height * 3), kMeanTolerance);
}

INSTANTIATE_TEST_SUITE_P(Samplings, JpegLogoTest, ::testing::Values(444, 420));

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
