/*
 * Turns the counts and symbols into rows sorted by code; a refused table is left empty, so no
 * earlier codes survive.
 */
#include "browser/lib/jpeg/huffman_table.h"

std::optional<size_t> HuffmanTableSize(ByteSpan table) {
  if (table.size() < kHuffmanCountBytes) return std::nullopt;
  size_t symbols = 0;
  for (size_t i = 0; i < kHuffmanCountBytes; ++i) symbols += table[i];
  return kHuffmanCountBytes + symbols;
}

void ClearHuffmanTable(JPEG_HUFFMAN_TABLE* rows) { (*rows)[0] = {kHuffmanTableEnd, 0, 0}; }

std::optional<uint32_t> BuildHuffmanTable(JPEG_HUFFMAN_TABLE* rows, ByteSpan table) {
  const std::optional<size_t> size = HuffmanTableSize(table);
  // At most 256 codes leave a row for the closing one.
  if (!size || *size > table.size() || *size - kHuffmanCountBytes > kMaxHuffmanCodes) {
    ClearHuffmanTable(rows);
    return std::nullopt;
  }
  uint32_t row = 0;
  uint32_t code = 0;
  for (uint8_t length = 1; length <= kHuffmanCountBytes; ++length) {
    const uint8_t count = table[length - 1];
    for (uint8_t i = 0; i < count; ++i) {
      (*rows)[row] = {length, static_cast<uint16_t>(code), table[kHuffmanCountBytes + row]};
      ++row;
      ++code;
    }
    // Runs for lengths without codes too: two codes of length 2 are 00 and 01, and the next, 2,
    // becomes 100 at length 3.
    code <<= 1;
  }
  (*rows)[row] = {kHuffmanTableEnd, 0, 0};
  return row;
}
