// The scan of a baseline JPEG file: Huffman-coded 8 x 8 blocks, dequantised, transformed and
// converted to pixels 0x00RRGGBB. An MCU holds each component's blocks by its sampling factors
// (4:4:4 one luma block, 4:2:2 two across, 4:4:0 two down, 4:2:0 and 4:1:1 four; a grey picture
// one); a component sampled more coarsely than the MCU repeats its samples over the pixels they
// cover. The MCUs go left to right, top to bottom, over the image rounded up to whole MCUs, and
// each finished 8 x 8 block of pixels is handed to the caller's store. Reading never passes the
// end of the data: the scan stops there, and what was not decoded stays as the caller cleared it.
#pragma once

#include <cstdint>

#include "browser/lib/jpeg/huffman_table.h"
#include "browser/lib/jpeg/inverse_dct.h"
#include "browser/lib/jpeg/jpeg_headers.h"
#include "platform/byte_reader.h"

// Bits of the entropy-coded data, most significant first. A stuffed 0xFF 0x00 is the data byte
// 0xFF; a marker met inside the data is skipped with its 0xFF.
class JpegBitReader {
 public:
  explicit JpegBitReader(ByteSpan data) : data_(data) {}
  // 0 or 1; 0 once the data has ended (see Exhausted).
  uint32_t ReadJpegBit();
  uint32_t ReadBits(uint32_t count);
  bool Exhausted() const { return exhausted_; }
  // Drops the rest of the current byte; then skips a restart marker when one follows.
  void SkipRestartMarker();

 private:
  bool FetchByte();

  ByteSpan data_;
  size_t position_ = 0;
  uint8_t current_ = 0;
  uint32_t bits_left_ = 0;
  bool exhausted_ = false;
};

// Decodes one Huffman symbol and the value of the size its low nibble gives (the EXTEND rule).
// False, with `value` and `symbol` untouched, when 16 bits match no row or the data ended.
bool DecodeHuffmanValue(const JPEG_HUFFMAN_TABLE& table, JpegBitReader* reader, int32_t* value,
                        uint8_t* symbol);

// Receives one 8 x 8 block of pixels at (x, y) of the padded image; pixels beyond the image are
// the store's to drop.
using JPEG_BLOCK_STORE = void (*)(void* context, uint32_t x, uint32_t y,
                                  const uint32_t (&pixels)[kJpegBlockSize]);

enum class JpegScanResult {
  kDecoded,              // every MCU
  kCutShort,             // the data ended before the last MCU
  kUnsupportedSampling,  // factors that do not divide the MCU, or too many blocks: nothing decoded
};

JpegScanResult DecodeJpegScan(const JPEG_HEADERS& headers, JPEG_BLOCK_STORE store, void* context);
