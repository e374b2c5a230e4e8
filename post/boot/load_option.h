// The stored forms of the boot code's variables, taken apart without trusting a byte: load
// options (Boot####, Driver####), key options (Key####) and the paths they carry. Each parser is a
// pure function from bytes to a view into them; a malformed variable gives no view.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/byte_reader.h"
#include "uefi/base.h"

inline constexpr size_t kLoadOptionHeaderSize = 6;  // Attributes, FilePathListLength
inline constexpr size_t kKeyOptionHeaderSize = 10;  // KeyData, BootOptionCrc, BootOption
inline constexpr size_t kInputKeySize = 4;          // Scan code, character

struct LOAD_OPTION_VIEW {
  uint32_t attributes;
  ByteSpan description;  // UTF-16 characters without the terminator
  ByteSpan file_path_list;
  ByteSpan optional_data;
};

// A load option whose description is terminated, whose FilePathList lies inside the variable
// and holds whole, valid paths (IsValidFilePathList).
std::optional<LOAD_OPTION_VIEW> ParseLoadOption(ByteSpan variable);

// One or more device paths that fill `bytes` exactly, each ended by an end-of-path node, every
// node at least a header long and every node that the boot code reads at least as long as its
// fixed fields (a USB WWID node's serial a whole number of characters).
bool IsValidFilePathList(ByteSpan bytes);

// The first path of a valid list, its end node included.
ByteSpan FirstDevicePath(ByteSpan file_path_list);

struct KEY_OPTION_VIEW {
  uint32_t key_data;
  uint32_t boot_option_crc;
  uint16_t boot_option;
  uint16_t scan_codes;  // The keys' scan codes and characters, folded by OR
  uint16_t characters;
};

// A key option of at least 10 + 4 x its key count bytes.
std::optional<KEY_OPTION_VIEW> ParseKeyOption(ByteSpan variable);
