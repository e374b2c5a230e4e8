// The JPEG decoder on pictures made by the build with another encoder: the decoded colours are
// close to what was drawn, and files outside the accepted shape, or with broken tables, are
// refused without reading past their end.
#include <fstream>
#include <iterator>
#include <memory>

#include "browser/lib/jpeg/huffman_table.h"
#include "browser/lib/jpeg/inverse_dct.h"
#include "browser/lib/jpeg/ycbcr_to_rgb.h"
#include "gtest/gtest.h"
#include "gui/render/image_cache.h"
#include "gui/render/image_decoder.h"
#include "include/core/SkStream.h"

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
    bytes[FindMarker(bytes, 0xE0) + 4] = 'X';  // "XFIF"
    cases.push_back({"no JFIF", bytes});
  }
  {
    // An APP1 "Exif" segment in place of the JFIF one.
    const uint8_t exif[] = {0xFF, 0xE1, 0x00, 0x08, 'E', 'x', 'i', 'f', 0x00, 0x00};
    std::vector<uint8_t> bytes = good;
    const size_t app0 = FindMarker(bytes, 0xE0);
    const size_t app0_end = app0 + 2 + (bytes[app0 + 2] << 8 | bytes[app0 + 3]);
    bytes.erase(bytes.begin() + static_cast<long>(app0),
                bytes.begin() + static_cast<long>(app0_end));
    bytes.insert(bytes.begin() + static_cast<long>(app0), std::begin(exif), std::end(exif));
    cases.push_back({"EXIF only", bytes});
  }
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
    const uint8_t restart[] = {0xFF, 0xDD, 0x00, 0x04, 0x00, 0x01};
    std::vector<uint8_t> bytes = good;
    const size_t sos = FindMarker(bytes, 0xDA);
    bytes.insert(bytes.begin() + static_cast<long>(sos), std::begin(restart), std::end(restart));
    cases.push_back({"restart interval", bytes});
  }
  for (const CASE& test : cases) {
    SCOPED_TRACE(test.name);
    ASSERT_FALSE(test.bytes.empty());
    SkBitmap bitmap;
    EXPECT_FALSE(Decode(test.bytes, &bitmap));
    EXPECT_TRUE(bitmap.isNull());
  }

  // A sampling the decoder does not know gives a black picture of the file's size.
  SkBitmap black;
  ASSERT_TRUE(Decode(ReadJpeg("422"), &black));
  EXPECT_EQ(black.width(), 20);
  EXPECT_EQ(black.height(), 10);
  EXPECT_EQ(*black.getAddr32(3, 5), 0xFF000000u);
  EXPECT_EQ(*black.getAddr32(15, 5), 0xFF000000u);

  // A cut-off scan decodes as far as it goes.
  std::vector<uint8_t> cut = good;
  cut.resize(FindMarker(cut, 0xDA) + 20);
  SkBitmap bitmap;
  EXPECT_TRUE(Decode(cut, &bitmap));

  // Cut anywhere, or with any byte of its headers flipped, the file is read within its bounds
  // (the sanitizers watch); headers cut short are refused.
  const size_t scan = FindMarker(good, 0xDA);
  for (size_t size = 0; size < good.size(); ++size) {
    const std::vector<uint8_t> prefix(good.begin(), good.begin() + static_cast<long>(size));
    SkBitmap part;
    const bool decoded = Decode(prefix, &part);
    if (size < scan) EXPECT_FALSE(decoded) << size;
  }
  for (size_t at = 0; at < scan; ++at) {
    std::vector<uint8_t> corrupt = good;
    corrupt[at] ^= 0xFF;
    SkBitmap part;
    Decode(corrupt, &part);
  }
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
