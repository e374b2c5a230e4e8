#include "browser/lib/jpeg/jpeg_headers.h"

#include <cstring>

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
constexpr uint8_t kJfifIdentifier[] = {'J', 'F', 'I', 'F', 0};
constexpr uint8_t kFramePrecision = 8;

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
  bool jfif = false;
};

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
        if (!rules.allow_restarts) return false;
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
        if (marker == kApp0 && body.size() >= sizeof(kJfifIdentifier) &&
            std::memcmp(body.data(), kJfifIdentifier, sizeof(kJfifIdentifier)) == 0) {
          found->jfif = true;
        }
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
  const uint8_t components = reader.Le8();
  if (reader.Failed() || precision != kFramePrecision || components != kJpegComponents) {
    return false;
  }
  for (int i = 0; i < kJpegComponents; ++i) {
    reader.Skip(1);  // component id
    headers->sampling[i] = reader.Le8();
    reader.Skip(1);  // quantisation selector: not read, the component's place decides
  }
  return !reader.Failed() && headers->width != 0 && headers->height != 0;
}

bool ReadScanHeader(ByteSpan header) {
  ByteReader reader(header);
  return reader.Le8() == kJpegComponents && !reader.Failed();
}

// The quantisation tables: one segment holding both, or one each.
bool ReadQuantTables(const SEGMENTS& found, JPEG_HEADERS* headers) {
  ByteSpan tables[kQuantTableCount];
  if (found.dqt_count == 1) {
    if (found.dqt[0].size() < kQuantTableCount * kQuantTableBytes) return false;
    tables[0] = found.dqt[0].subspan(0, kQuantTableBytes);
    tables[1] = found.dqt[0].subspan(kQuantTableBytes, kQuantTableBytes);
  } else if (found.dqt_count == kQuantTableCount) {
    for (int i = 0; i < kQuantTableCount; ++i) {
      if (found.dqt[i].size() < kQuantTableBytes) return false;
      tables[i] = found.dqt[i].subspan(0, kQuantTableBytes);
    }
  } else {
    return false;
  }
  for (const ByteSpan& table : tables) {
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

bool ReadHuffmanTables(const SEGMENTS& found, JPEG_HEADERS* headers) {
  for (JPEG_HUFFMAN_TABLE& table : headers->huffman) ClearHuffmanTable(&table);
  if (found.dht_count == 1) {
    ByteSpan rest = found.dht[0];
    for (int i = 0; i < kHuffmanTableCount; ++i) {
      const std::optional<size_t> used = ReadHuffmanTable(rest, headers);
      if (!used) return false;
      rest = rest.subspan(*used);
    }
    return true;
  }
  if (found.dht_count != kHuffmanTableCount) return false;
  for (size_t i = 0; i < found.dht_count; ++i) {
    if (!ReadHuffmanTable(found.dht[i], headers)) return false;
  }
  return true;
}

// The quantisation tables into their luma and chroma places, the Huffman tables into their DC
// and AC places of each.
bool LoadJpegTables(const SEGMENTS& found, JPEG_HEADERS* headers) {
  return ReadQuantTables(found, headers) && ReadHuffmanTables(found, headers);
}

}  // namespace

std::optional<JPEG_HEADERS> ParseJpegHeaders(ByteSpan file, const JPEG_PARSE_RULES& rules) {
  SEGMENTS found;
  if (!WalkSegments(file, rules, &found)) return std::nullopt;
  if (rules.require_jfif && !found.jfif) return std::nullopt;
  if (found.frame.empty()) return std::nullopt;
  JPEG_HEADERS headers = {};
  if (!ReadFrame(found.frame, &headers) || !ReadScanHeader(found.scan_header) ||
      !LoadJpegTables(found, &headers)) {
    return std::nullopt;
  }
  headers.restart_interval = found.restart_interval;
  headers.scan = found.scan;
  return headers;
}
