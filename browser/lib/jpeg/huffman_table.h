// Huffman tables of baseline JPEG files, built from a DHT table's 16 code counts and symbols by
// the canonical rule of ITU-T T.81: rows of (code length, code, symbol) in code order, ended by a
// row of length 17. Shared by the POST logo decoder and the front end's image decoder.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/byte_reader.h"

inline constexpr uint8_t kHuffmanCountBytes = 16;
inline constexpr uint8_t kHuffmanTableEnd = 17;  // the length of the closing row
inline constexpr uint32_t kMaxHuffmanCodes = 256;

struct JPEG_HUFFMAN_ROW {
  uint8_t length;
  uint16_t code;
  uint8_t symbol;
};

using JPEG_HUFFMAN_TABLE = std::array<JPEG_HUFFMAN_ROW, kMaxHuffmanCodes + 1>;

// `table` starts at the 16 counts and ends where its segment ends. Gives the number of codes, or
// nothing when the counts add up to more than 256 codes or to more symbols than `table` holds.
std::optional<uint32_t> BuildHuffmanTable(JPEG_HUFFMAN_TABLE* rows, ByteSpan table);

// An empty table: only the closing row, so that no code matches.
void ClearHuffmanTable(JPEG_HUFFMAN_TABLE* rows);

// Bytes that a DHT table of these counts occupies after its class/id byte, or nothing when `table`
// is too short for the counts.
std::optional<size_t> HuffmanTableSize(ByteSpan table);
