#include "browser/lib/jpeg/jpeg_scan.h"

#include "browser/lib/jpeg/ycbcr_to_rgb.h"

namespace {

constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kStuffedZero = 0x00;
constexpr uint8_t kRestartFirst = 0xD0;
constexpr uint8_t kRestartLast = 0xD7;
constexpr uint32_t kByteBits = 8;
constexpr uint32_t kMaxCodeLength = 16;
constexpr uint8_t kSizeMask = 0x0F;
constexpr int kRunShift = 4;
constexpr uint8_t kEndOfBlock = 0;
constexpr int32_t kLevelShift = 128;
constexpr uint8_t kSampling1x1 = 0x11;
constexpr uint8_t kSampling2x2 = 0x22;

// Zigzag position -> natural (row-major) position, ITU-T T.81 Figure A.6.
constexpr uint8_t kZigzag[kJpegBlockSize] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

enum Component : int { kY = 0, kCb = 1, kCr = 2 };

struct SCAN_STATE {
  const JPEG_HEADERS* headers;
  JpegBitReader reader;
  int32_t predictor[kJpegComponents];
};

// One block: DC difference, AC run/values, dequantised, de-zigzagged, transformed.
void DecodeJpegBlock(SCAN_STATE* state, int component, int32_t (&samples)[kJpegBlockSize]) {
  const bool luma = component == kY;
  const JPEG_HEADERS& headers = *state->headers;
  const JPEG_HUFFMAN_TABLE& dc = headers.huffman[luma ? kHuffmanDcLuma : kHuffmanDcChroma];
  const JPEG_HUFFMAN_TABLE& ac = headers.huffman[luma ? kHuffmanAcLuma : kHuffmanAcChroma];
  const uint8_t* quant = headers.quant[luma ? kQuantLuma : kQuantChroma];

  int32_t coefficients[kJpegBlockSize] = {};
  int32_t value = 0;
  uint8_t symbol = 0;
  DecodeHuffmanValue(dc, &state->reader, &value, &symbol);
  coefficients[0] = value;
  for (int k = 1; k < kJpegBlockSize && !state->reader.Exhausted(); ++k) {
    DecodeHuffmanValue(ac, &state->reader, &value, &symbol);
    if (symbol == kEndOfBlock) break;
    k += symbol >> kRunShift;
    if (k >= kJpegBlockSize) break;  // a run past the last coefficient ends the block
    coefficients[k] = value;
  }
  state->predictor[component] += coefficients[0];
  coefficients[0] = state->predictor[component];

  for (int k = 0; k < kJpegBlockSize; ++k) samples[kZigzag[k]] = coefficients[k] * quant[k];
  InverseDctBlock(samples);
  if (luma) {
    for (int32_t& sample : samples) sample += kLevelShift;
  }
}

// One MCU of `luma_blocks_per_side` squared luma blocks, stored at (x, y).
void DecodeJpegMcu(SCAN_STATE* state, int luma_blocks_per_side, uint32_t x, uint32_t y,
                   JPEG_BLOCK_STORE store, void* context) {
  int32_t luma[4][kJpegBlockSize];
  const int luma_blocks = luma_blocks_per_side * luma_blocks_per_side;
  for (int i = 0; i < luma_blocks; ++i) DecodeJpegBlock(state, kY, luma[i]);
  int32_t cb[kJpegBlockSize];
  int32_t cr[kJpegBlockSize];
  DecodeJpegBlock(state, kCb, cb);
  DecodeJpegBlock(state, kCr, cr);

  uint32_t pixels[kJpegBlockSize];
  for (int i = 0; i < luma_blocks; ++i) {
    const int block_x = (i % luma_blocks_per_side) * kJpegBlockSide;
    const int block_y = (i / luma_blocks_per_side) * kJpegBlockSide;
    for (int row = 0; row < kJpegBlockSide; ++row) {
      for (int column = 0; column < kJpegBlockSide; ++column) {
        // Each chroma sample covers luma_blocks_per_side squared luma samples.
        const int chroma = ((block_y + row) / luma_blocks_per_side) * kJpegBlockSide +
                           (block_x + column) / luma_blocks_per_side;
        pixels[row * kJpegBlockSide + column] =
            ClampSample(luma[i][row * kJpegBlockSide + column], cb[chroma], cr[chroma]);
      }
    }
    store(context, x + static_cast<uint32_t>(block_x), y + static_cast<uint32_t>(block_y), pixels);
  }
}

// Every MCU, left to right and top to bottom over the image rounded up to whole MCUs, until the
// data ends. Each restart interval starts again with its predictors at 0.
void DecodeJpegMcus(const JPEG_HEADERS& headers, int luma_blocks_per_side, JPEG_BLOCK_STORE store,
                    void* context) {
  const uint32_t mcu_size = kJpegBlockSide * static_cast<uint32_t>(luma_blocks_per_side);
  const uint32_t columns = (headers.width + mcu_size - 1) / mcu_size;
  const uint32_t rows = (headers.height + mcu_size - 1) / mcu_size;

  SCAN_STATE state = {&headers, JpegBitReader(headers.scan), {0, 0, 0}};
  uint32_t mcus = 0;
  for (uint32_t row = 0; row < rows; ++row) {
    for (uint32_t column = 0; column < columns; ++column) {
      if (state.reader.Exhausted()) return;
      DecodeJpegMcu(&state, luma_blocks_per_side, column * mcu_size, row * mcu_size, store,
                    context);
      ++mcus;
      if (headers.restart_interval != 0 && mcus % headers.restart_interval == 0) {
        state.reader.SkipRestartMarker();
        for (int32_t& predictor : state.predictor) predictor = 0;
      }
    }
  }
}

}  // namespace

bool JpegBitReader::FetchByte() {
  if (position_ >= data_.size()) {
    exhausted_ = true;
    return false;
  }
  uint8_t byte = data_[position_++];
  if (byte == kMarkerPrefix) {
    if (position_ >= data_.size()) {
      exhausted_ = true;
      return false;
    }
    const uint8_t next = data_[position_++];
    if (next != kStuffedZero) {
      // A marker inside the data: skipped with its prefix; the byte after it is data.
      if (position_ >= data_.size()) {
        exhausted_ = true;
        return false;
      }
      byte = data_[position_++];
    }
  }
  current_ = byte;
  bits_left_ = kByteBits;
  return true;
}

uint32_t JpegBitReader::ReadJpegBit() {
  if (bits_left_ == 0 && !FetchByte()) return 0;
  --bits_left_;
  return (current_ >> bits_left_) & 1;
}

uint32_t JpegBitReader::ReadBits(uint32_t count) {
  uint32_t bits = 0;
  for (uint32_t i = 0; i < count; ++i) bits = bits << 1 | ReadJpegBit();
  return bits;
}

void JpegBitReader::SkipRestartMarker() {
  bits_left_ = 0;
  if (position_ + 1 < data_.size() && data_[position_] == kMarkerPrefix &&
      data_[position_ + 1] >= kRestartFirst && data_[position_ + 1] <= kRestartLast) {
    position_ += 2;
  }
}

bool DecodeHuffmanValue(const JPEG_HUFFMAN_TABLE& table, JpegBitReader* reader, int32_t* value,
                        uint8_t* symbol) {
  uint32_t code = 0;
  size_t row = 0;  // rows are in length order: the search resumes where it stopped
  for (uint32_t length = 1; length <= kMaxCodeLength; ++length) {
    code = code << 1 | reader->ReadJpegBit();
    if (reader->Exhausted()) return false;
    while (table[row].length < length) ++row;
    for (size_t at = row; table[at].length == length; ++at) {
      if (table[at].code != code) continue;
      const uint8_t found = table[at].symbol;
      const uint32_t size = found & kSizeMask;
      const uint32_t bits = reader->ReadBits(size);
      if (reader->Exhausted()) return false;
      int32_t result = static_cast<int32_t>(bits);
      if (size > 0 && (bits >> (size - 1)) == 0) {
        result = static_cast<int32_t>(bits) - static_cast<int32_t>((1u << size) - 1);
      }
      *value = result;
      *symbol = found;
      return true;
    }
  }
  return false;
}

JpegScanResult DecodeJpegScan(const JPEG_HEADERS& headers, JPEG_BLOCK_STORE store, void* context) {
  if (headers.sampling[kCb] != kSampling1x1 || headers.sampling[kCr] != kSampling1x1) {
    return JpegScanResult::kUnsupportedSampling;
  }
  int luma_blocks_per_side = 0;
  if (headers.sampling[kY] == kSampling1x1) {
    luma_blocks_per_side = 1;
  } else if (headers.sampling[kY] == kSampling2x2) {
    luma_blocks_per_side = 2;
  } else {
    return JpegScanResult::kUnsupportedSampling;
  }
  DecodeJpegMcus(headers, luma_blocks_per_side, store, context);
  return JpegScanResult::kDecoded;
}
