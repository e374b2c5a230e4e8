// The pictures that the build makes for the image decoders' tests (tests/pictures.cmake), with
// their reference decodings, and the few kinds of file that no tool at hand writes, made here from
// those pictures: run-length coding at 4 bits, rows stored top-down, Exif without JFIF, and a file
// crafted so that every block adds the largest DC difference.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test_pictures {

inline std::vector<uint8_t> Read(const std::string& file) {
  std::ifstream in(std::string(FOYER_TEST_PICTURES) + "/" + file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

inline void PutLe32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A 4-bit uncompressed BMP (40-byte header) coded as run-length data: runs where pixels repeat,
// literal groups elsewhere, an end of line after each row and an end of bitmap.
inline std::vector<uint8_t> RunLength4(const std::vector<uint8_t>& plain) {
  const uint32_t offset = Le32(plain, 10);
  const uint32_t width = Le32(plain, 18);
  const uint32_t height = Le32(plain, 22);
  const uint32_t row_bytes = (width * 4 + 31) / 32 * 4;
  std::vector<uint8_t> file(plain.begin(), plain.begin() + offset);
  auto pixel = [&](uint32_t row, uint32_t x) {
    const uint8_t byte = plain[offset + row * row_bytes + x / 2];
    return x % 2 == 0 ? byte >> 4 : byte & 0x0F;
  };
  for (uint32_t row = 0; row < height; ++row) {
    uint32_t x = 0;
    while (x < width) {
      uint32_t run = 1;
      while (x + run < width && run < 255 && pixel(row, x + run) == pixel(row, x)) ++run;
      if (run >= 3 || width - x < 3) {
        file.push_back(static_cast<uint8_t>(run));
        file.push_back(static_cast<uint8_t>(pixel(row, x) << 4 | pixel(row, x)));
        x += run;
        continue;
      }
      const uint32_t count = std::min<uint32_t>(width - x, 6);  // a literal group
      file.push_back(0);
      file.push_back(static_cast<uint8_t>(count));
      for (uint32_t i = 0; i < count; i += 2) {
        const uint32_t low = i + 1 < count ? pixel(row, x + i + 1) : 0;
        file.push_back(static_cast<uint8_t>(pixel(row, x + i) << 4 | low));
      }
      if ((count + 1) / 2 % 2 != 0) file.push_back(0);
      x += count;
    }
    file.insert(file.end(), {0, 0});
  }
  file.insert(file.end(), {0, 1});
  PutLe32(&file, 30, 2);  // run-length, 4 bits
  PutLe32(&file, 34, static_cast<uint32_t>(file.size() - offset));
  PutLe32(&file, 2, static_cast<uint32_t>(file.size()));
  return file;
}

// An uncompressed BMP with its rows in the other order and a negative height, which says so.
inline std::vector<uint8_t> TopDown(const std::vector<uint8_t>& plain) {
  const uint32_t offset = Le32(plain, 10);
  const uint32_t height = Le32(plain, 22);
  const size_t row_bytes = (plain.size() - offset) / height;
  std::vector<uint8_t> file(plain.begin(), plain.begin() + offset);
  for (uint32_t row = height; row-- > 0;) {
    const auto start = plain.begin() + static_cast<long>(offset + row * row_bytes);
    file.insert(file.end(), start, start + static_cast<long>(row_bytes));
  }
  PutLe32(&file, 22, static_cast<uint32_t>(-static_cast<int32_t>(height)));
  return file;
}

// A JPEG whose JFIF segment is replaced by an Exif one, as cameras write them.
inline std::vector<uint8_t> ExifInsteadOfJfif(const std::vector<uint8_t>& jfif) {
  const uint8_t exif[] = {0xFF, 0xE1, 0x00, 0x08, 'E', 'x', 'i', 'f', 0x00, 0x00};
  std::vector<uint8_t> file(jfif.begin(), jfif.begin() + 2);
  file.insert(file.end(), std::begin(exif), std::end(exif));
  const size_t app0_end = 4 + (jfif[4] << 8 | jfif[5]);
  file.insert(file.end(), jfif.begin() + static_cast<long>(app0_end), jfif.end());
  return file;
}

// A JPEG file cut before its end-of-image marker.
inline std::vector<uint8_t> WithoutEnd(const std::vector<uint8_t>& jpeg) {
  return std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 2);
}

// A baseline 4:2:0 JFIF file whose every block carries the largest DC difference (+32767) and
// whose quantisation tables are all 255: without bounds the predictor grows past what any
// product of it can hold.
inline std::vector<uint8_t> EveryBlockAddsTheLargestDc() {
  constexpr uint16_t kWidth = 144, kHeight = 128;
  std::vector<uint8_t> file = {0xFF, 0xD8};
  auto segment = [&](uint8_t marker, std::vector<uint8_t> body) {
    const size_t length = body.size() + 2;
    file.insert(file.end(),
                {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    file.insert(file.end(), body.begin(), body.end());
  };
  segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
  std::vector<uint8_t> quant(2 * 65, 255);
  quant[0] = 0;
  quant[65] = 1;
  segment(0xDB, quant);
  segment(0xC0, {8, kHeight >> 8, kHeight & 0xFF, kWidth >> 8, kWidth & 0xFF, 3, 1, 0x22, 0, 2,
                 0x11, 1, 3, 0x11, 1});
  // One code of one bit in each table: size 15 for DC, end of block for AC.
  for (const auto& [table, symbol] : {std::pair{0x00, 0x0F}, {0x01, 0x0F}, {0x10, 0}, {0x11, 0}}) {
    std::vector<uint8_t> body(18, 0);
    body[0] = static_cast<uint8_t>(table);
    body[1] = 1;
    body[17] = static_cast<uint8_t>(symbol);
    segment(0xC4, body);
  }
  segment(0xDA, {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});
  const int blocks = (kWidth / 16) * (kHeight / 16) * 6;
  std::vector<bool> bits;
  for (int i = 0; i < blocks; ++i) {
    bits.push_back(false);              // the DC code
    bits.insert(bits.end(), 15, true);  // +32767
    bits.push_back(false);              // end of block
  }
  while (bits.size() % 8 != 0) bits.push_back(true);
  for (size_t at = 0; at < bits.size(); at += 8) {
    uint8_t byte = 0;
    for (size_t i = 0; i < 8; ++i) byte = static_cast<uint8_t>(byte << 1 | bits[at + i]);
    file.push_back(byte);
    if (byte == 0xFF) file.push_back(0);  // stuffed
  }
  file.insert(file.end(), {0xFF, 0xD9});
  return file;
}

// How far decoded pixels lie from the reference: the largest difference of a channel, and the
// mean difference in 1/100 levels.
struct DISTANCE {
  int worst;
  int mean_hundredths;
};

// `rgb` is read as red, green, blue for pixel i.
template <typename PIXEL_AT>
DISTANCE Compare(const std::vector<uint8_t>& reference, size_t pixels, PIXEL_AT rgb) {
  DISTANCE distance = {0, 0};
  int64_t total = 0;
  for (size_t i = 0; i < pixels; ++i) {
    const auto [red, green, blue] = rgb(i);
    for (const int difference :
         {std::abs(red - reference[3 * i]), std::abs(green - reference[3 * i + 1]),
          std::abs(blue - reference[3 * i + 2])}) {
      distance.worst = std::max(distance.worst, difference);
      total += difference;
    }
  }
  distance.mean_hundredths = pixels == 0 ? 0 : static_cast<int>(total * 100 / (3 * pixels));
  return distance;
}

}  // namespace test_pictures
