// An HTTP response cut into segments: the first byte picks the segment sizes, the rest is what
// the server sent. Whatever the cut, the reader keeps to its buffers and, when it completes,
// holds exactly the announced body (for chunks, the body their sizes add up to); a gzip or
// deflate body that measures sound then decodes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "netupdate/clients/http_response.h"
#include "tests/fuzz/fuzz_firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  if (size < 1) return 0;
  const size_t seed = data[0];
  const uint8_t* response = data + 1;
  const size_t response_size = size - 1;
  constexpr uint64_t kLimit = 1 << 16;
  CHttpResponseReader reader(kLimit);
  std::vector<uint8_t> body;
  size_t at = 0;
  size_t step = 0;
  while (true) {
    const CHttpResponseReader::PHASE phase = reader.Phase();
    if (phase == CHttpResponseReader::PHASE::kNeedBody) {
      if (reader.NeededBodySize() > kLimit) __builtin_trap();
      // A chunked body's buffer grows, keeping what it holds.
      body.resize(reader.NeededBodySize());
      reader.AttachBody(MutableByteSpan(body));
      continue;
    }
    if (phase == CHttpResponseReader::PHASE::kComplete) {
      if (reader.BodyReceived() != reader.ContentLength()) __builtin_trap();
      if (reader.Coding() != HTTP_CONTENT_CODING::kIdentity) {
        // A coded body decodes within the limit into a buffer of the measured size, or not at all.
        const HTTP_CODED_CONTENT content = ParseCodedContent(reader.Coding(), reader.Body());
        uint64_t decoded_size = 0;
        if (MeasureCodedContent(content, kLimit, &decoded_size) == HTTP_CONTENT_REFUSAL::kNone) {
          if (decoded_size > kLimit) __builtin_trap();
          std::vector<uint8_t> decoded(decoded_size);
          if (DecodeCodedContent(content, MutableByteSpan(decoded)) !=
              HTTP_CONTENT_REFUSAL::kNone) {
            __builtin_trap();
          }
        }
      }
      break;
    }
    if (phase == CHttpResponseReader::PHASE::kFailed) break;
    if (phase == CHttpResponseReader::PHASE::kChunks && reader.BodyReceived() > body.size()) {
      __builtin_trap();
    }
    const MutableByteSpan space = reader.ReceiveSpace();
    size_t count = 1 + (seed * 31 + step++ * 7) % 97;
    if (count > space.size()) count = space.size();
    if (count > response_size - at) count = response_size - at;
    if (count == 0) break;
    std::memcpy(space.data(), response + at, count);
    at += count;
    reader.Received(count);
  }
  return 0;
}
