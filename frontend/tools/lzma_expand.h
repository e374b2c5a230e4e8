// Expands the LZMA data of a firmware section: the 13-byte header (five property bytes and the
// 64-bit unpacked size) followed by the raw stream, as the firmware's own tools write it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/byte_reader.h"

inline constexpr size_t kLzmaHeaderSize = 13;

// The unpacked size that the header states (its low 32 bits), or none for a short input.
std::optional<uint32_t> LzmaUnpackedSize(ByteSpan compressed);
// Expands `compressed` into `out`, which must be exactly the stated size; true when the stream
// decoded whole into it.
bool ExpandLzma(ByteSpan compressed, MutableByteSpan out);
