// Feeds arbitrary bytes to the JPEG logo decoder and reads every pixel of an accepted picture, so
// that a segment length, table id, code count or sampling taken from the file that reaches
// outside its bytes or leaves stale state shows under the sanitizers.
#include <cstdint>

#include "browser/lib/pool.h"
#include "post/flow/logo_decoders.h"
#include "tests/fuzz/fuzz_firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  UseFuzzFirmware();
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels = nullptr;
  UINTN buffer_size = 0;
  uint32_t height = 0, width = 0, row_length = 0;
  if (DecodeJpegImage(ByteSpan(data, size), &pixels, &buffer_size, &height, &width, &row_length) !=
      EFI_SUCCESS)
    return 0;
  if (row_length != width || uint64_t{width} * height * sizeof(*pixels) > buffer_size)
    __builtin_trap();
  volatile uint8_t sink = 0;
  for (uint64_t i = 0; i < uint64_t{width} * height; ++i) sink = sink ^ pixels[i].red;
  FreePoolBuffer(pixels);
  return 0;
}
