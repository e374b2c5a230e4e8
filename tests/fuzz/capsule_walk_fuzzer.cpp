// Feeds arbitrary bytes to the capsule walk as a capsule's image and looks for the flash driver's
// PE32 section, reading every byte of a found section, so that a size or offset taken from the
// file that reaches outside its buffer shows under the sanitizers. The standard decompressor is a
// stand-in that takes its sizes from the data, as a hostile section would steer the real one.
#include <cstdint>
#include <cstring>

#include "frontend/tools/capsule_walk.h"
#include "tests/fuzz/fuzz_firmware.h"
#include "uefi/platform_flash.h"

namespace {

constexpr uint32_t kMaxStandOutput = 1u << 16;

EFI_STATUS EFIAPI StandInInfo(EFI_DECOMPRESS_PROTOCOL*, const void* source, uint32_t source_size,
                              uint32_t* destination_size, uint32_t* scratch_size) {
  if (source_size < 2 * sizeof(uint32_t)) return EFI_INVALID_PARAMETER;
  std::memcpy(destination_size, source, sizeof(*destination_size));
  std::memcpy(scratch_size, static_cast<const uint8_t*>(source) + 4, sizeof(*scratch_size));
  if (*destination_size > kMaxStandOutput) *destination_size = kMaxStandOutput;
  if (*scratch_size > kMaxStandOutput) *scratch_size = kMaxStandOutput;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI StandInDecompress(EFI_DECOMPRESS_PROTOCOL*, const void* source,
                                    uint32_t source_size, void* destination,
                                    uint32_t destination_size, void*, uint32_t) {
  const uint32_t body = source_size - 2 * sizeof(uint32_t);
  std::memset(destination, 0, destination_size);
  std::memcpy(destination, static_cast<const uint8_t*>(source) + 8,
              body < destination_size ? body : destination_size);
  return EFI_SUCCESS;
}

EFI_DECOMPRESS_PROTOCOL gStandIn = {&StandInInfo, &StandInDecompress};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  UseFuzzFirmware();
  CapsuleWalk walk(&gStandIn);
  ByteSpan section;
  if (walk.FindSectionOfType(ByteSpan(data, size), &kFlashDriverFileGuid, EFI_SECTION_PE32,
                             &section) != EFI_SUCCESS) {
    return 0;
  }
  volatile uint8_t sink = 0;
  for (const uint8_t byte : SectionBody(section)) sink = sink ^ byte;
  return 0;
}
