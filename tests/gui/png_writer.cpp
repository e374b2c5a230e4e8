/*
 * Builds the whole PNG in memory and writes it in one go: packed pixels become RGB rows, the rows
 * go into a zlib stream of stored blocks, and that stream is the single IDAT chunk between IHDR
 * and IEND. One helper frames every chunk with its length and checksum. The file is opened last,
 * so a pixel vector too short for the given size leaves no file behind.
 */
#include "tests/gui/png_writer.h"

#include <cstdio>
#include <memory>

#include "zlib.h"

namespace {

constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kBitDepth = 8;
constexpr uint8_t kColourTypeRgb = 2;
constexpr uint8_t kFilterNone = 0;
constexpr uint8_t kZlibHeader[] = {0x78, 0x01};
// A stored deflate block holds at most this many bytes.
constexpr size_t kStoredBlockLimit = 65535;

void PutBe32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The checksum covers the type and the data but not the length, so `start` is taken after the
// length is written. `type + 4` leaves out the literal's terminating zero.
void PutChunk(std::vector<uint8_t>& out, const char (&type)[5], const std::vector<uint8_t>& data) {
  PutBe32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
  PutBe32(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool WritePng(const std::string& path, uint32_t width, uint32_t height,
              const std::vector<uint32_t>& pixels) {
  // Widening to size_t first keeps the product from wrapping in 32 bits.
  if (pixels.size() < size_t{width} * height) return false;
  std::vector<uint8_t> raw;
  raw.reserve(size_t{height} * (1 + size_t{width} * 3));
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back(kFilterNone);
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t pixel = pixels[size_t{y} * width + x];
      raw.push_back(static_cast<uint8_t>(pixel >> 16));
      raw.push_back(static_cast<uint8_t>(pixel >> 8));
      raw.push_back(static_cast<uint8_t>(pixel));
    }
  }
  std::vector<uint8_t> compressed(std::begin(kZlibHeader), std::end(kZlibHeader));
  // The `offset == 0` test lets an empty picture still get its one final block. A 1024 x 768
  // screen gives 768 * 3073 = 2360064 raw bytes: 36 full blocks and a last one of 804.
  for (size_t offset = 0; offset < raw.size() || offset == 0;) {
    const size_t length = std::min(kStoredBlockLimit, raw.size() - offset);
    const bool last = offset + length == raw.size();
    compressed.push_back(last ? 1 : 0);
    compressed.push_back(static_cast<uint8_t>(length));
    compressed.push_back(static_cast<uint8_t>(length >> 8));
    // A stored block repeats its length as a one's complement, low byte first: 804 is 24 03, then
    // DB FC.
    compressed.push_back(static_cast<uint8_t>(~length));
    compressed.push_back(static_cast<uint8_t>(~length >> 8));
    compressed.insert(compressed.end(), raw.begin() + offset, raw.begin() + offset + length);
    offset += length;
    if (last) break;
  }
  // The closing checksum is over the raw rows, not the blocks around them, and is big-endian
  // unlike the block lengths.
  PutBe32(compressed, static_cast<uint32_t>(adler32(1, raw.data(), static_cast<uInt>(raw.size()))));

  std::vector<uint8_t> header;
  PutBe32(header, width);
  PutBe32(header, height);
  header.insert(header.end(), {kBitDepth, kColourTypeRgb, 0, 0, 0});
  std::vector<uint8_t> file(std::begin(kSignature), std::end(kSignature));
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", compressed);
  PutChunk(file, "IEND", {});

  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), std::fclose);
  return out != nullptr && std::fwrite(file.data(), 1, file.size(), out.get()) == file.size();
}
