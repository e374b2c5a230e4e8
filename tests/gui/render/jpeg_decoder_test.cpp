// The JPEG decoder on pictures made by the build with the usual tools: the decoded colours are
// close to what was drawn and to a reference decoding, and files outside the accepted shape, cut
// short or with broken tables, are refused without reading past their end.
#include <fstream>
#include <iterator>
#include <memory>
#include <tuple>

#include "browser/lib/jpeg/huffman_table.h"
#include "browser/lib/jpeg/inverse_dct.h"
#include "browser/lib/jpeg/ycbcr_to_rgb.h"
#include "gtest/gtest.h"
#include "gui/render/image_cache.h"
#include "gui/render/image_decoder.h"
#include "include/core/SkColorPriv.h"
#include "include/core/SkStream.h"
#include "tests/test_pictures.h"

namespace {

std::vector<uint8_t> ReadJpeg(const std::string& stem) {
  std::ifstream file(std::string(FOYER_TEST_JPEG_DIR) + "/" + stem + ".jpg", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

bool Decode(const std::vector<uint8_t>& bytes, SkBitmap* bitmap) {
  SkMemoryStream stream(bytes.data(), bytes.size(), false);
  return DecodeImageStream(&stream, bitmap);
}

// The offset of the first segment with this marker, or npos.
size_t FindMarker(const std::vector<uint8_t>& bytes, uint8_t marker) {
  size_t at = 2;
  while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
    if (bytes[at + 1] == marker) return at;
    at += 2 + (bytes[at + 2] << 8 | bytes[at + 3]);
  }
  return std::string::npos;
}

// How many segments before the scan carry this marker.
int CountSegments(const std::vector<uint8_t>& bytes, uint8_t marker) {
  int count = 0;
  size_t at = 2;
  while (at + 4 <= bytes.size() && bytes[at] == 0xFF && bytes[at + 1] != 0xDA) {
    count += bytes[at + 1] == marker ? 1 : 0;
    at += 2 + (bytes[at + 2] << 8 | bytes[at + 3]);
  }
  return count;
}

// The file with all its quantisation tables in one DQT segment and all its Huffman tables in one
// DHT segment, where the first of each stood.
std::vector<uint8_t> JoinTables(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> joined(bytes.begin(), bytes.begin() + 2);
  std::vector<uint8_t> tables[2];  // DQT, DHT payloads
  size_t slot[2] = {0, 0};
  size_t at = 2;
  while (at + 4 <= bytes.size() && bytes[at] == 0xFF && bytes[at + 1] != 0xDA) {
    const size_t length = bytes[at + 2] << 8 | bytes[at + 3];
    const int kind = bytes[at + 1] == 0xDB ? 0 : bytes[at + 1] == 0xC4 ? 1 : -1;
    if (kind < 0) {
      joined.insert(joined.end(), bytes.begin() + static_cast<long>(at),
                    bytes.begin() + static_cast<long>(at + 2 + length));
    } else {
      if (tables[kind].empty()) slot[kind] = joined.size();
      tables[kind].insert(tables[kind].end(), bytes.begin() + static_cast<long>(at + 4),
                          bytes.begin() + static_cast<long>(at + 2 + length));
    }
    at += 2 + length;
  }
  // Put back the joined segments, the later place first so the earlier stays valid.
  const uint8_t markers[2] = {0xDB, 0xC4};
  const int order[2] = {slot[0] > slot[1] ? 0 : 1, slot[0] > slot[1] ? 1 : 0};
  for (const int kind : order) {
    const size_t length = tables[kind].size() + 2;
    std::vector<uint8_t> segment = {0xFF, markers[kind], static_cast<uint8_t>(length >> 8),
                                    static_cast<uint8_t>(length)};
    segment.insert(segment.end(), tables[kind].begin(), tables[kind].end());
    joined.insert(joined.begin() + static_cast<long>(slot[kind]), segment.begin(), segment.end());
  }
  joined.insert(joined.end(), bytes.begin() + static_cast<long>(at), bytes.end());
  return joined;
}

int Distance(uint32_t pixel, uint32_t rgb) {
  int distance = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    distance = std::max(distance, std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                                           static_cast<int>((rgb >> shift) & 0xFF)));
  }
  return distance;
}

TEST(JpegDecoder, DecodesBaselinePicturesCloseToWhatWasDrawn) {
  for (const char* stem : {"420", "444"}) {
    const std::vector<uint8_t> as_made = ReadJpeg(stem);
    ASSERT_FALSE(as_made.empty());
    ASSERT_NE(FindMarker(as_made, 0xE0), std::string::npos) << "not a JFIF file";
    ASSERT_GT(CountSegments(as_made, 0xC4), 1) << "the encoder already joins its tables";
    const std::vector<uint8_t> joined = JoinTables(as_made);
    ASSERT_EQ(CountSegments(joined, 0xC4), 1);
    ASSERT_EQ(CountSegments(joined, 0xDB), 1);
    for (const std::vector<uint8_t>* bytes : {&as_made, &joined}) {
      SCOPED_TRACE(std::string(stem) + (bytes == &joined ? ", tables joined" : ", tables apart"));
      SkBitmap bitmap;
      ASSERT_TRUE(Decode(*bytes, &bitmap));
      EXPECT_EQ(bitmap.width(), 20);
      EXPECT_EQ(bitmap.height(), 10);
      EXPECT_TRUE(bitmap.isOpaque());
      constexpr int kTolerance = 24;
      for (int y = 1; y < 9; ++y) {
        EXPECT_LT(Distance(*bitmap.getAddr32(3, y), 0xFF0000), kTolerance) << "row " << y;
        EXPECT_LT(Distance(*bitmap.getAddr32(16, y), 0x0000FF), kTolerance) << "row " << y;
      }
    }
  }
}

TEST(JpegDecoder, RefusesFilesOutsideTheShapeAndBrokenTables) {
  const std::vector<uint8_t> good = ReadJpeg("420");
  ASSERT_FALSE(good.empty());
  struct CASE {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<CASE> cases = {{"progressive", ReadJpeg("progressive")}};
  {
    std::vector<uint8_t> bytes = good;
    bytes.resize(FindMarker(bytes, 0xDA));
    cases.push_back({"no scan", bytes});
  }
  {
    // The counts promise 16 x 255 codes; the segment holds far fewer.
    std::vector<uint8_t> bytes = good;
    const size_t dht = FindMarker(bytes, 0xC4);
    for (int i = 0; i < 16; ++i) bytes[dht + 5 + i] = 0xFF;
    cases.push_back({"too many codes", bytes});
  }
  {
    // A segment length that runs past the end of the file.
    std::vector<uint8_t> bytes = good;
    const size_t dqt = FindMarker(bytes, 0xDB);
    bytes[dqt + 2] = 0xFF;
    cases.push_back({"segment past the end", bytes});
  }
  {
    // A third DQT segment.
    std::vector<uint8_t> bytes = good;
    const size_t dqt = FindMarker(bytes, 0xDB);
    const size_t length = 2 + (bytes[dqt + 2] << 8 | bytes[dqt + 3]);
    bytes.insert(bytes.begin() + static_cast<long>(dqt), bytes.begin() + static_cast<long>(dqt),
                 bytes.begin() + static_cast<long>(dqt + length));
    bytes.insert(bytes.begin() + static_cast<long>(dqt), bytes.begin() + static_cast<long>(dqt),
                 bytes.begin() + static_cast<long>(dqt + length));
    cases.push_back({"three DQT segments", bytes});
  }
  {
    // The scan cut off where it stands, without its end-of-image marker.
    std::vector<uint8_t> bytes = good;
    bytes.resize(FindMarker(bytes, 0xDA) + 40);
    cases.push_back({"no end of image", bytes});
  }
  for (const CASE& test : cases) {
    SCOPED_TRACE(test.name);
    ASSERT_FALSE(test.bytes.empty());
    SkBitmap bitmap;
    EXPECT_FALSE(Decode(test.bytes, &bitmap));
    EXPECT_TRUE(bitmap.isNull());
  }

  // Cut anywhere, or with any byte of its headers flipped, the file is read within its bounds
  // (the sanitizers watch); cut short, it is refused.
  for (size_t size = 0; size < good.size(); ++size) {
    const std::vector<uint8_t> prefix(good.begin(), good.begin() + static_cast<long>(size));
    SkBitmap part;
    EXPECT_FALSE(Decode(prefix, &part)) << size;
  }
  for (size_t at = 0; at < FindMarker(good, 0xDA); ++at) {
    std::vector<uint8_t> corrupt = good;
    corrupt[at] ^= 0xFF;
    SkBitmap part;
    Decode(corrupt, &part);
  }
}

// The files of every sampling, grey, with restart intervals or Exif in place of JFIF show as
// their reference within the rounding of the transform; a progressive file is refused. A file
// whose every block adds the largest DC difference decodes with its arithmetic in range (the
// sanitizers watch).
TEST(JpegDecoder, RealFilesShowAsTheirReference) {
  using test_pictures::Read;
  struct PICTURE {
    const char* name;
    std::vector<uint8_t> file;
    const char* reference;
  };
  const PICTURE pictures[] = {
      {"4:4:4", Read("jpeg444.jpg"), "jpeg444"},
      {"4:2:2", Read("jpeg422.jpg"), "jpeg422"},
      {"4:4:0", Read("jpeg440.jpg"), "jpeg440"},
      {"4:2:0", Read("jpeg420.jpg"), "jpeg420"},
      {"4:1:1", Read("jpeg411.jpg"), "jpeg411"},
      {"grey", Read("jpeg_grey.jpg"), "jpeg_grey"},
      {"grey by ImageMagick", Read("jpeg_grey_magick.jpg"), "jpeg_grey_magick"},
      {"restart intervals", Read("jpeg_restart.jpg"), "jpeg_restart"},
      {"Exif without JFIF", test_pictures::ExifInsteadOfJfif(Read("jpeg420.jpg")), "jpeg420"},
  };
  constexpr int kTolerance = 4, kMeanHundredths = 160;
  for (const PICTURE& picture : pictures) {
    SCOPED_TRACE(picture.name);
    SkBitmap bitmap;
    ASSERT_TRUE(Decode(picture.file, &bitmap));
    ASSERT_EQ(bitmap.width(), 52);
    ASSERT_EQ(bitmap.height(), 30);
    const std::vector<uint8_t> reference = Read(std::string(picture.reference) + ".rgb");
    ASSERT_EQ(reference.size(), 52u * 30 * 3);
    const test_pictures::DISTANCE distance =
        test_pictures::Compare(reference, 52 * 30, [&](size_t i) {
          const uint32_t pixel =
              *bitmap.getAddr32(static_cast<int>(i % 52), static_cast<int>(i / 52));
          return std::tuple<int, int, int>{static_cast<int>(SkGetPackedR32(pixel)),
                                           static_cast<int>(SkGetPackedG32(pixel)),
                                           static_cast<int>(SkGetPackedB32(pixel))};
        });
    EXPECT_LE(distance.worst, kTolerance);
    EXPECT_LE(distance.mean_hundredths, kMeanHundredths);
  }
  SkBitmap refused;
  EXPECT_FALSE(Decode(Read("jpeg_progressive.jpg"), &refused));
  SkBitmap crafted;
  EXPECT_TRUE(Decode(test_pictures::EveryBlockAddsTheLargestDc(), &crafted));
}

TEST(JpegDecoder, HuffmanTablesAreCanonicalAndBounded) {
  // Two codes of length 2, one of length 3.
  std::vector<uint8_t> table(16 + 3, 0);
  table[1] = 2;
  table[2] = 1;
  table[16] = 0xA;
  table[17] = 0xB;
  table[18] = 0xC;
  JPEG_HUFFMAN_TABLE rows;
  ASSERT_EQ(BuildHuffmanTable(&rows, table), 3u);
  EXPECT_EQ(rows[0].code, 0b00);
  EXPECT_EQ(rows[1].code, 0b01);
  EXPECT_EQ(rows[2].code, 0b100);
  EXPECT_EQ(rows[2].symbol, 0xC);
  EXPECT_EQ(rows[3].length, kHuffmanTableEnd);

  EXPECT_FALSE(BuildHuffmanTable(&rows, ByteSpan(table).first(18)));  // a symbol short
  std::vector<uint8_t> too_many(16 + 257, 0);
  too_many[15] = 255;
  too_many[14] = 2;
  EXPECT_FALSE(BuildHuffmanTable(&rows, too_many));
}

TEST(JpegDecoder, TransformAndColourConversion) {
  int32_t block[kJpegBlockSize] = {};
  block[0] = 800;
  InverseDctBlock(block);
  for (int32_t sample : block) EXPECT_NEAR(sample, 100, 1);
  EXPECT_EQ(ClampSample(128, 0, 0), 0x808080u);
  EXPECT_EQ(ClampSample(255, 0, 100), 0xFFB7FFu);  // red clamped, green 183, blue 255
  EXPECT_EQ(ClampSample(0, 0, -100) >> 16, 0u);    // negative red is 0
}

}  // namespace
