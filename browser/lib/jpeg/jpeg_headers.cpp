#include "browser/lib/jpeg/jpeg_headers.h"

#include <cstring>
#include <span>

namespace {

constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kBaselineFrame = 0xC0;
constexpr uint8_t kDefineHuffman = 0xC4;
constexpr uint8_t kDefineQuant = 0xDB;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kDefineRestart = 0xDD;
constexpr uint8_t kApp0 = 0xE0;
constexpr uint8_t kApp15 = 0xEF;
constexpr uint8_t kRestartFirst = 0xD0;
constexpr uint8_t kRestartLast = 0xD7;
constexpr uint8_t kExtensionFirst = 0xF0;
constexpr uint8_t kExtensionLast = 0xFE;
constexpr uint8_t kFramePrecision = 8;
// The frame markers other than the baseline one: 0xC1 to 0xCF without DHT, JPG and DAC. Those
// whose low two bits are 2 are progressive.
constexpr uint8_t kFrameFirst = 0xC1;
constexpr uint8_t kFrameLast = 0xCF;
constexpr uint8_t kJpgExtension = 0xC8;
constexpr uint8_t kDefineArithmetic = 0xCC;
constexpr uint8_t kFrameCodingMask = 0x03;
constexpr uint8_t kProgressiveCoding = 0x02;
constexpr uint8_t kGreyComponents = 1;
constexpr uint8_t kMaxSamplingFactor = 4;
constexpr int kSamplingShift = 4;
constexpr uint8_t kSamplingMask = 0x0F;

constexpr size_t kMaxDhtSegments = kHuffmanTableCount;
constexpr size_t kMaxDqtSegments = kQuantTableCount;
// A quantisation table of 8-bit values: its precision/id byte and 64 values.
constexpr size_t kQuantTableBytes = 1 + kJpegBlockSize;
constexpr uint8_t kLumaDc = 0x00, kChromaDc = 0x01, kLumaAc = 0x10, kChromaAc = 0x11;

struct SEGMENTS {
  ByteSpan frame;
  ByteSpan dht[kMaxDhtSegments];
  size_t dht_count = 0;
  ByteSpan dqt[kMaxDqtSegments];
  size_t dqt_count = 0;
  ByteSpan scan_header;
  ByteSpan scan;
  uint16_t restart_interval = 0;
  uint8_t other_frame = 0;  // the marker of a frame of another kind, 0 without one
};

bool IsOtherFrame(uint8_t marker) {
  return marker >= kFrameFirst && marker <= kFrameLast && marker != kDefineHuffman &&
         marker != kJpgExtension && marker != kDefineArithmetic;
}

bool IsSkippable(uint8_t marker) {
  return (marker >= kApp0 && marker <= kApp15) ||
         (marker >= kRestartFirst && marker <= kRestartLast) ||
         (marker >= kExtensionFirst && marker <= kExtensionLast);
}

// Walks the segments up to the scan. False when the file is unusable.
bool WalkSegments(ByteSpan file, const JPEG_PARSE_RULES& rules, SEGMENTS* found) {
  ByteReader reader(file);
  if (reader.Le8() != kMarkerPrefix || reader.Le8() != kStartOfImage) return false;
  while (!reader.Failed()) {
    if (reader.Le8() != kMarkerPrefix) return false;
    const uint8_t marker = reader.Le8();
    if (reader.Failed()) return false;
    if (marker == kStartOfImage) continue;
    if (marker == kEndOfImage) return false;  // no scan
    const uint16_t length = reader.Be16();
    if (length < sizeof(uint16_t)) return false;
    const ByteSpan body = reader.Bytes(length - sizeof(uint16_t));
    if (reader.Failed()) return false;
    switch (marker) {
      case kBaselineFrame:
        found->frame = body;
        break;
      case kDefineHuffman:
        if (found->dht_count == kMaxDhtSegments) return false;
        found->dht[found->dht_count++] = body;
        break;
      case kDefineQuant:
        if (found->dqt_count == kMaxDqtSegments) return false;
        found->dqt[found->dqt_count++] = body;
        break;
      case kDefineRestart: {
        ByteReader value(body);
        found->restart_interval = value.Be16();
        if (value.Failed()) return false;
        break;
      }
      case kStartOfScan:
        found->scan_header = body;
        found->scan = reader.Rest();
        return true;
      default:
        if (IsOtherFrame(marker)) found->other_frame = marker;
        // JFIF, Exif, colour profiles and comments alike say nothing the pixels need.
        if (!IsSkippable(marker) && !rules.skip_unknown) return false;
        break;
    }
  }
  return false;
}

bool ReadFrame(ByteSpan frame, JPEG_HEADERS* headers) {
  ByteReader reader(frame);
  const uint8_t precision = reader.Le8();
  headers->height = reader.Be16();
  headers->width = reader.Be16();
  headers->components = reader.Le8();
  if (reader.Failed() || precision != kFramePrecision ||
      (headers->components != kJpegComponents && headers->components != kGreyComponents)) {
    return false;
  }
  for (int i = 0; i < headers->components; ++i) {
    reader.Skip(1);  // component id
    const uint8_t sampling = reader.Le8();
    reader.Skip(1);  // quantisation selector: not read, the component's place decides
    const uint8_t horizontal = sampling >> kSamplingShift;
    const uint8_t vertical = sampling & kSamplingMask;
    if (horizontal == 0 || vertical == 0 || horizontal > kMaxSamplingFactor ||
        vertical > kMaxSamplingFactor) {
      return false;
    }
    headers->sampling[i] = sampling;
  }
  return !reader.Failed() && headers->width != 0 && headers->height != 0;
}

bool ReadScanHeader(ByteSpan header, const JPEG_HEADERS& headers) {
  ByteReader reader(header);
  return reader.Le8() == headers.components && !reader.Failed();
}

// The quantisation tables: one segment holding all, or one each.
bool ReadQuantTables(const SEGMENTS& found, int count, JPEG_HEADERS* headers) {
  ByteSpan tables[kQuantTableCount];
  if (found.dqt_count == 1) {
    if (found.dqt[0].size() < count * kQuantTableBytes) return false;
    for (int i = 0; i < count; ++i) {
      tables[i] = found.dqt[0].subspan(i * kQuantTableBytes, kQuantTableBytes);
    }
  } else if (found.dqt_count == static_cast<size_t>(count)) {
    for (int i = 0; i < count; ++i) {
      if (found.dqt[i].size() < kQuantTableBytes) return false;
      tables[i] = found.dqt[i].subspan(0, kQuantTableBytes);
    }
  } else {
    return false;
  }
  for (const ByteSpan& table : std::span(tables, count)) {
    // 16-bit tables (precision 1) and other ids are not used.
    if (table[0] >= kQuantTableCount) continue;
    std::memcpy(headers->quant[table[0]], table.data() + 1, kJpegBlockSize);
  }
  return true;
}

int HuffmanSlot(uint8_t class_and_id) {
  switch (class_and_id) {
    case kLumaDc:
      return kHuffmanDcLuma;
    case kChromaDc:
      return kHuffmanDcChroma;
    case kLumaAc:
      return kHuffmanAcLuma;
    case kChromaAc:
      return kHuffmanAcChroma;
    default:
      return -1;
  }
}

// One table at the start of `data`: class/id, counts, symbols. Gives the bytes it used.
std::optional<size_t> ReadHuffmanTable(ByteSpan data, JPEG_HEADERS* headers) {
  if (data.empty()) return std::nullopt;
  const ByteSpan table = data.subspan(1);
  const std::optional<size_t> size = HuffmanTableSize(table);
  if (!size || *size > table.size()) return std::nullopt;
  const int slot = HuffmanSlot(data[0]);
  if (slot >= 0) {
    if (!BuildHuffmanTable(&headers->huffman[slot], table.subspan(0, *size))) return std::nullopt;
  } else if (*size - kHuffmanCountBytes > kMaxHuffmanCodes) {
    return std::nullopt;
  }
  return 1 + *size;
}

bool ReadHuffmanTables(const SEGMENTS& found, int count, JPEG_HEADERS* headers) {
  for (JPEG_HUFFMAN_TABLE& table : headers->huffman) ClearHuffmanTable(&table);
  if (found.dht_count == 1) {
    ByteSpan rest = found.dht[0];
    for (int i = 0; i < count; ++i) {
      const std::optional<size_t> used = ReadHuffmanTable(rest, headers);
      if (!used) return false;
      rest = rest.subspan(*used);
    }
    return true;
  }
  if (found.dht_count != static_cast<size_t>(count)) return false;
  for (size_t i = 0; i < found.dht_count; ++i) {
    if (!ReadHuffmanTable(found.dht[i], headers)) return false;
  }
  return true;
}

// Whether every table that the components use was filled: a duplicated or unknown id leaves a
// place empty.
bool HasUsedTables(const JPEG_HEADERS& headers) {
  const bool grey = headers.components == kGreyComponents;
  for (int i = 0; i < kHuffmanTableCount; ++i) {
    const bool used = !grey || i == kHuffmanDcLuma || i == kHuffmanAcLuma;
    if (used && headers.huffman[i][0].length == kHuffmanTableEnd) return false;
  }
  for (int i = 0; i < (grey ? 1 : kQuantTableCount); ++i) {
    bool all_zero = true;
    for (const uint8_t value : headers.quant[i]) all_zero = all_zero && value == 0;
    if (all_zero) return false;
  }
  return true;
}

// The quantisation tables into their luma and chroma places, the Huffman tables into their DC
// and AC places of each; a grey file has the luma ones only.
bool LoadJpegTables(const SEGMENTS& found, JPEG_HEADERS* headers) {
  const bool grey = headers->components == kGreyComponents;
  const int quant_tables = grey ? 1 : kQuantTableCount;
  const int huffman_tables = grey ? kHuffmanTableCount / 2 : kHuffmanTableCount;
  return ReadQuantTables(found, quant_tables, headers) &&
         ReadHuffmanTables(found, huffman_tables, headers) && HasUsedTables(*headers);
}

// The entropy-coded data up to the end-of-image marker. Inside them a 0xFF is followed only by a
// stuffed 0x00 or a restart marker, so the first 0xFF 0xD9 is the end. Data without it were cut
// short.
std::optional<ByteSpan> ScanUpToEnd(ByteSpan scan) {
  for (size_t at = 0; at + 1 < scan.size(); ++at) {
    if (scan[at] == kMarkerPrefix && scan[at + 1] == kEndOfImage) return scan.first(at);
  }
  return std::nullopt;
}

// Every block takes at least two bits (a DC code and an AC code of one bit each), so scan data
// of fewer bits than twice the picture's blocks cannot hold it: such a file would end before its
// last block. Knowing it from the headers keeps a small file from costing the pixels of a large
// picture.
bool ScanCanHoldBlocks(const JPEG_HEADERS& headers) {
  uint32_t mcu_width = 1, mcu_height = 1, blocks_per_mcu = 0;
  for (int i = 0; i < headers.components; ++i) {
    const uint32_t horizontal = headers.sampling[i] >> kSamplingShift;
    const uint32_t vertical = headers.sampling[i] & kSamplingMask;
    mcu_width = horizontal > mcu_width ? horizontal : mcu_width;
    mcu_height = vertical > mcu_height ? vertical : mcu_height;
    blocks_per_mcu += horizontal * vertical;
  }
  if (headers.components == kGreyComponents) mcu_width = mcu_height = blocks_per_mcu = 1;
  const uint64_t mcu_columns =
      (headers.width + kJpegBlockSide * mcu_width - 1) / (kJpegBlockSide * mcu_width);
  const uint64_t mcu_rows =
      (headers.height + kJpegBlockSide * mcu_height - 1) / (kJpegBlockSide * mcu_height);
  constexpr uint64_t kMinBitsPerBlock = 2;
  constexpr uint64_t kBitsPerByte = 8;
  return mcu_columns * mcu_rows * blocks_per_mcu * kMinBitsPerBlock <=
         uint64_t{headers.scan.size()} * kBitsPerByte;
}

}  // namespace

// A baseline frame of a precision or a number of components that the decoders do not take (a
// 12-bit or a CMYK file), as opposed to one whose fields are damaged.
bool IsOtherKindOfBaselineFrame(ByteSpan frame) {
  ByteReader reader(frame);
  const uint8_t precision = reader.Le8();
  reader.Skip(2 * sizeof(uint16_t));
  const uint8_t components = reader.Le8();
  return !reader.Failed() && (precision != kFramePrecision ||
                              (components != kJpegComponents && components != kGreyComponents));
}

JpegRefusal RefusalOf(const SEGMENTS& found) {
  if (found.other_frame != 0) {
    return (found.other_frame & kFrameCodingMask) == kProgressiveCoding ? JpegRefusal::kProgressive
                                                                        : JpegRefusal::kOtherKind;
  }
  return IsOtherKindOfBaselineFrame(found.frame) ? JpegRefusal::kOtherKind : JpegRefusal::kDamaged;
}

std::optional<JPEG_HEADERS> ParseJpegHeaders(ByteSpan file, const JPEG_PARSE_RULES& rules,
                                             JpegRefusal* refusal) {
  SEGMENTS found;
  const auto refuse = [&]() -> std::optional<JPEG_HEADERS> {
    if (refusal != nullptr) *refusal = RefusalOf(found);
    return std::nullopt;
  };
  if (!WalkSegments(file, rules, &found)) return refuse();
  if (found.frame.empty()) return refuse();
  JPEG_HEADERS headers = {};
  if (!ReadFrame(found.frame, &headers) || !ReadScanHeader(found.scan_header, headers) ||
      !LoadJpegTables(found, &headers)) {
    return refuse();
  }
  const std::optional<ByteSpan> scan = ScanUpToEnd(found.scan);
  if (!scan) return refuse();
  headers.restart_interval = found.restart_interval;
  headers.scan = *scan;
  if (!ScanCanHoldBlocks(headers)) return refuse();
  return headers;
}
