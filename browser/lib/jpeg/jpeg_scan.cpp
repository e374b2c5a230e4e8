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
constexpr int kSamplingShift = 4;
constexpr uint8_t kSamplingMask = 0x0F;
// Every component of an MCU holds at most this many blocks (4:2:0 and 4:1:1 give the luma four).
constexpr int kMaxBlocksPerComponent = 4;
// Pixels across or down an MCU at the most: four blocks of one component side by side.
constexpr int kMaxMcuSide = kMaxBlocksPerComponent * kJpegBlockSide;
// What a coefficient of 16 bits holds, before and after dequantisation: the DC predictor of a
// file that adds the same difference to every block stays in it, and so does every product.
constexpr int32_t kMinCoefficient = -32768;
constexpr int32_t kMaxCoefficient = 32767;

// Zigzag position -> natural (row-major) position, ITU-T T.81 Figure A.6.
constexpr uint8_t kZigzag[kJpegBlockSize] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

enum Component : int { kY = 0, kCb = 1, kCr = 2 };

struct SAMPLING {
  int horizontal;  // blocks across one MCU
  int vertical;    // blocks down one MCU
};

struct SCAN_STATE {
  const JPEG_HEADERS* headers;
  JpegBitReader reader;
  int32_t predictor[kJpegComponents];
  SAMPLING sampling[kJpegComponents];
  SAMPLING mcu;  // the largest factors: the MCU is 8 times as many pixels each way
  // Each component's samples of one MCU, its blocks side by side, rows of 8 x horizontal.
  int32_t samples[kJpegComponents][kMaxBlocksPerComponent * kJpegBlockSize];
  // Where in its samples each column and each row of the MCU's pixels falls, by component.
  int column_of[kJpegComponents][kMaxMcuSide];
  int row_start_of[kJpegComponents][kMaxMcuSide];
};

int32_t ClampCoefficient(int32_t value) {
  return value < kMinCoefficient ? kMinCoefficient
                                 : (value > kMaxCoefficient ? kMaxCoefficient : value);
}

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
  state->predictor[component] = ClampCoefficient(state->predictor[component] + coefficients[0]);
  coefficients[0] = state->predictor[component];

  // Both factors fit in 16 bits, so the product fits in 32.
  for (int k = 0; k < kJpegBlockSize; ++k) {
    samples[kZigzag[k]] = ClampCoefficient(coefficients[k] * quant[k]);
  }
  InverseDctBlock(samples);
  if (luma) {
    for (int32_t& sample : samples) sample += kLevelShift;
  }
}

// The blocks of one component in one MCU, left to right and top to bottom, into its samples.
void DecodeComponent(SCAN_STATE* state, int component) {
  const SAMPLING& sampling = state->sampling[component];
  const int row_length = sampling.horizontal * kJpegBlockSide;
  int32_t block[kJpegBlockSize];
  for (int down = 0; down < sampling.vertical; ++down) {
    for (int across = 0; across < sampling.horizontal; ++across) {
      DecodeJpegBlock(state, component, block);
      int32_t* corner =
          state->samples[component] + down * kJpegBlockSide * row_length + across * kJpegBlockSide;
      for (int row = 0; row < kJpegBlockSide; ++row) {
        for (int column = 0; column < kJpegBlockSide; ++column) {
          corner[row * row_length + column] = block[row * kJpegBlockSide + column];
        }
      }
    }
  }
}

// The sample of `component` that covers pixel (x, y) of the MCU: a component of smaller factors
// than the MCU's repeats each of its samples over the pixels it covers (see MapSamples).
int32_t SampleAt(const SCAN_STATE& state, int component, int x, int y) {
  return state.samples[component][state.row_start_of[component][y] + state.column_of[component][x]];
}

// The places SampleAt reads, worked out once a scan rather than twice a pixel.
void MapSamples(int components, SCAN_STATE* state) {
  for (int component = 0; component < components; ++component) {
    const SAMPLING& sampling = state->sampling[component];
    for (int x = 0; x < state->mcu.horizontal * kJpegBlockSide; ++x)
      state->column_of[component][x] = x * sampling.horizontal / state->mcu.horizontal;
    for (int y = 0; y < state->mcu.vertical * kJpegBlockSide; ++y) {
      state->row_start_of[component][y] =
          y * sampling.vertical / state->mcu.vertical * sampling.horizontal * kJpegBlockSide;
    }
  }
}

// One MCU, stored at (x, y) as 8 x 8 blocks of pixels.
void DecodeJpegMcu(SCAN_STATE* state, uint32_t x, uint32_t y, JPEG_BLOCK_STORE store,
                   void* context) {
  const int components = state->headers->components;
  for (int component = 0; component < components; ++component) DecodeComponent(state, component);

  uint32_t pixels[kJpegBlockSize];
  for (int down = 0; down < state->mcu.vertical; ++down) {
    for (int across = 0; across < state->mcu.horizontal; ++across) {
      for (int row = 0; row < kJpegBlockSide; ++row) {
        for (int column = 0; column < kJpegBlockSide; ++column) {
          const int pixel_x = across * kJpegBlockSide + column;
          const int pixel_y = down * kJpegBlockSide + row;
          const int32_t luma = SampleAt(*state, kY, pixel_x, pixel_y);
          // A grey picture has no colour: both chroma differences are 0.
          const int32_t cb = components == 1 ? 0 : SampleAt(*state, kCb, pixel_x, pixel_y);
          const int32_t cr = components == 1 ? 0 : SampleAt(*state, kCr, pixel_x, pixel_y);
          pixels[row * kJpegBlockSide + column] = ClampSample(luma, cb, cr);
        }
      }
      store(context, x + static_cast<uint32_t>(across * kJpegBlockSide),
            y + static_cast<uint32_t>(down * kJpegBlockSide), pixels);
    }
  }
}

// Every MCU, left to right and top to bottom over the image rounded up to whole MCUs, until the
// data ends. Each restart interval starts again with its predictors at 0. False when the data
// ended first.
bool DecodeJpegMcus(SCAN_STATE* state, JPEG_BLOCK_STORE store, void* context) {
  const JPEG_HEADERS& headers = *state->headers;
  const uint32_t mcu_width = kJpegBlockSide * static_cast<uint32_t>(state->mcu.horizontal);
  const uint32_t mcu_height = kJpegBlockSide * static_cast<uint32_t>(state->mcu.vertical);
  const uint32_t columns = (headers.width + mcu_width - 1) / mcu_width;
  const uint32_t rows = (headers.height + mcu_height - 1) / mcu_height;

  uint32_t mcus = 0;
  for (uint32_t row = 0; row < rows; ++row) {
    for (uint32_t column = 0; column < columns; ++column) {
      if (state->reader.Exhausted()) return false;
      DecodeJpegMcu(state, column * mcu_width, row * mcu_height, store, context);
      ++mcus;
      if (headers.restart_interval != 0 && mcus % headers.restart_interval == 0) {
        state->reader.SkipRestartMarker();
        for (int32_t& predictor : state->predictor) predictor = 0;
      }
    }
  }
  return !state->reader.Exhausted();
}

// The sampling of each component and of the MCU. A grey picture's one component is coded in
// blocks of its own, whatever its factors. Every other component must divide the MCU evenly.
bool ReadSampling(const JPEG_HEADERS& headers, SCAN_STATE* state) {
  if (headers.components == 1) {
    state->sampling[kY] = state->mcu = {1, 1};
    MapSamples(1, state);
    return true;
  }
  state->mcu = {1, 1};
  for (int i = 0; i < headers.components; ++i) {
    const SAMPLING sampling = {headers.sampling[i] >> kSamplingShift,
                               headers.sampling[i] & kSamplingMask};
    if (sampling.horizontal * sampling.vertical > kMaxBlocksPerComponent) return false;
    state->sampling[i] = sampling;
    if (sampling.horizontal > state->mcu.horizontal) state->mcu.horizontal = sampling.horizontal;
    if (sampling.vertical > state->mcu.vertical) state->mcu.vertical = sampling.vertical;
  }
  for (int i = 0; i < headers.components; ++i) {
    if (state->mcu.horizontal % state->sampling[i].horizontal != 0 ||
        state->mcu.vertical % state->sampling[i].vertical != 0) {
      return false;
    }
  }
  MapSamples(headers.components, state);
  return true;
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
  SCAN_STATE state = {&headers, JpegBitReader(headers.scan), {}, {}, {}, {}, {}, {}};
  if (!ReadSampling(headers, &state)) return JpegScanResult::kUnsupportedSampling;
  return DecodeJpegMcus(&state, store, context) ? JpegScanResult::kDecoded
                                                : JpegScanResult::kCutShort;
}
