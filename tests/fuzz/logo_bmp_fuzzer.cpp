// Feeds arbitrary bytes to the BMP logo decoder, once into its own buffer and once into a caller's
// buffer of exactly the size it asked for, and reads every pixel of an accepted picture, so that
// a size or offset taken from the file that reaches outside its bytes shows under the sanitizers.
#include <cstdint>
#include <vector>

#include "browser/lib/pool.h"
#include "post/flow/logo_decoders.h"
#include "tests/fuzz/fuzz_firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  UseFuzzFirmware();
  const ByteSpan file(data, size);
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels = nullptr;
  UINTN buffer_size = 0, height = 0, width = 0;
  if (DecodeBmpImage(file, &pixels, &buffer_size, &height, &width) != EFI_SUCCESS) return 0;
  if (uint64_t{width} * height * sizeof(*pixels) > buffer_size) __builtin_trap();
  volatile uint8_t sink = 0;
  for (UINTN i = 0; i < width * height; ++i) sink = sink ^ pixels[i].blue;
  FreePoolBuffer(pixels);

  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> own(buffer_size / sizeof(*pixels));
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* given = own.data();
  UINTN given_size = own.size() * sizeof(*pixels);
  if (given != nullptr) DecodeBmpImage(file, &given, &given_size, &height, &width);
  return 0;
}
