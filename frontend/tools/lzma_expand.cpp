#include "frontend/tools/lzma_expand.h"

#include <lzma.h>

namespace {

constexpr size_t kUnpackedSizeOffset = 5;
// The decoder's dictionary comes from the stream's header; this bounds what a file can make us
// allocate for it.
constexpr uint64_t kDecoderMemoryLimit = 64ull << 20;

}  // namespace

std::optional<uint32_t> LzmaUnpackedSize(ByteSpan compressed) {
  ByteReader reader(compressed);
  reader.Skip(kUnpackedSizeOffset);
  const uint64_t unpacked = reader.Le64();
  if (reader.Failed()) return std::nullopt;
  return static_cast<uint32_t>(unpacked);
}

bool ExpandLzma(ByteSpan compressed, MutableByteSpan out) {
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_alone_decoder(&stream, kDecoderMemoryLimit) != LZMA_OK) return false;
  stream.next_in = compressed.data();
  stream.avail_in = compressed.size();
  stream.next_out = out.data();
  stream.avail_out = out.size();
  lzma_ret result = LZMA_OK;
  // The decoder stops on its own at the stated size; a stream that wants more room than that is
  // damaged, and one that ends early leaves output unfilled.
  while (result == LZMA_OK && stream.avail_out != 0) result = lzma_code(&stream, LZMA_FINISH);
  if (result == LZMA_OK && stream.avail_out == 0) result = lzma_code(&stream, LZMA_FINISH);
  const bool whole = result == LZMA_STREAM_END && stream.avail_out == 0;
  lzma_end(&stream);
  return whole;
}
