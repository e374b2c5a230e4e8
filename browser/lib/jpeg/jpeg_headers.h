// The headers of a baseline JPEG file of the shape both of the system's decoders accept: one SOF0
// frame of three components (colour) or one (grey), 8-bit quantisation tables, one interleaved
// scan of all components, ended by the end-of-image marker. A colour file has two quantisation
// tables and four Huffman tables, a grey one one and two. The walk goes from segment to segment
// by their length fields and never leaves the file. Either all tables sit in one segment of their
// kind or each has a segment of its own. Component 1 uses the luma tables, the others the chroma
// ones, whatever the file's selectors say.
#pragma once

#include <cstdint>
#include <optional>

#include "browser/lib/jpeg/huffman_table.h"
#include "browser/lib/jpeg/inverse_dct.h"
#include "platform/byte_reader.h"

inline constexpr int kJpegComponents = 3;  // at most; a grey file has one

enum JpegHuffmanIndex : int {
  kHuffmanDcLuma = 0,
  kHuffmanDcChroma = 1,
  kHuffmanAcLuma = 2,
  kHuffmanAcChroma = 3,
  kHuffmanTableCount = 4,
};

enum JpegQuantIndex : int {
  kQuantLuma = 0,
  kQuantChroma = 1,
  kQuantTableCount = 2,
};

// What the decoders differ in.
struct JPEG_PARSE_RULES {
  bool skip_unknown;  // segments of other kinds are skipped, or make the file unusable
};

struct JPEG_HEADERS {
  uint16_t width;
  uint16_t height;
  uint8_t components;                 // 1 or 3
  uint8_t sampling[kJpegComponents];  // horizontal << 4 | vertical, per component
  uint16_t restart_interval;
  uint8_t quant[kQuantTableCount][kJpegBlockSize];  // zigzag order
  JPEG_HUFFMAN_TABLE huffman[kHuffmanTableCount];
  ByteSpan scan;  // from the first byte after the scan header to the end-of-image marker
};

// Why a file is unusable, for a reader that tells the user.
enum class JpegRefusal : uint8_t {
  kDamaged,      // cut short, or segments that do not fit together
  kProgressive,  // a progressive frame, of any coding
  kOtherKind,    // another coding (extended, lossless, arithmetic), precision or colour model
};

// Null when the file is unusable; then *refusal, when given, says why.
std::optional<JPEG_HEADERS> ParseJpegHeaders(ByteSpan file, const JPEG_PARSE_RULES& rules,
                                             JpegRefusal* refusal = nullptr);
