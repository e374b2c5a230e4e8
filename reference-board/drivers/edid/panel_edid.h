// The EDID of the reference board's panel: one 128-byte base block (version 1.4) that describes a
// 1024 x 768 display at 60 Hz and names that mode as its native, preferred timing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// A detailed timing descriptor: sizes split into low bytes and shared high nibbles.
struct EDID_DETAILED_TIMING {
  uint16_t pixel_clock_10khz;
  uint8_t horizontal_active_low;
  uint8_t horizontal_blanking_low;
  uint8_t horizontal_high;  // active in the upper nibble, blanking in the lower
  uint8_t vertical_active_low;
  uint8_t vertical_blanking_low;
  uint8_t vertical_high;
  uint8_t horizontal_sync_offset_low;
  uint8_t horizontal_sync_width_low;
  uint8_t vertical_sync_low;  // offset in the upper nibble, width in the lower
  uint8_t sync_high;
  uint8_t width_mm_low;
  uint8_t height_mm_low;
  uint8_t size_mm_high;
  uint8_t horizontal_border;
  uint8_t vertical_border;
  uint8_t flags;
};

// A display descriptor: three zero bytes, a tag, a zero byte and 13 bytes of data.
struct EDID_DISPLAY_DESCRIPTOR {
  uint8_t zero[3];
  uint8_t tag;
  uint8_t reserved;
  uint8_t data[13];
};

struct EDID_BASE_BLOCK {
  uint8_t header[8];
  uint8_t manufacturer[2];  // three letters of five bits, big-endian
  uint16_t product_code;
  uint32_t serial_number;
  uint8_t week;
  uint8_t year;  // since 1990
  uint8_t version;
  uint8_t revision;
  uint8_t video_input;
  uint8_t width_cm;
  uint8_t height_cm;
  uint8_t gamma;  // (gamma x 100) - 100
  uint8_t features;
  uint8_t chromaticity[10];
  uint8_t established_timings[3];
  uint16_t standard_timings[8];
  EDID_DETAILED_TIMING preferred_timing;
  EDID_DISPLAY_DESCRIPTOR descriptors[3];
  uint8_t extension_count;
  uint8_t checksum;  // makes the block's bytes sum to 0 modulo 256
};
#pragma pack(pop)
static_assert(sizeof(EDID_DETAILED_TIMING) == 18);
static_assert(sizeof(EDID_DISPLAY_DESCRIPTOR) == 18);
static_assert(sizeof(EDID_BASE_BLOCK) == 128);
static_assert(offsetof(EDID_BASE_BLOCK, features) == 24);
static_assert(offsetof(EDID_BASE_BLOCK, chromaticity) == 25);
static_assert(offsetof(EDID_BASE_BLOCK, established_timings) == 35);
static_assert(offsetof(EDID_BASE_BLOCK, preferred_timing) == 54);
static_assert(offsetof(EDID_BASE_BLOCK, descriptors) == 72);
static_assert(offsetof(EDID_BASE_BLOCK, checksum) == 127);

inline constexpr size_t kEdidBlockSize = sizeof(EDID_BASE_BLOCK);

using EDID_BYTES = std::array<uint8_t, kEdidBlockSize>;

// The panel's block, checksum included.
EDID_BYTES PanelEdid();

// The size of a block's preferred timing, read back from its bytes.
constexpr uint32_t PreferredWidth(const EDID_BYTES& block) {
  constexpr size_t kTiming = offsetof(EDID_BASE_BLOCK, preferred_timing);
  return block[kTiming + offsetof(EDID_DETAILED_TIMING, horizontal_active_low)] +
         ((block[kTiming + offsetof(EDID_DETAILED_TIMING, horizontal_high)] >> 4) << 8);
}
constexpr uint32_t PreferredHeight(const EDID_BYTES& block) {
  constexpr size_t kTiming = offsetof(EDID_BASE_BLOCK, preferred_timing);
  return block[kTiming + offsetof(EDID_DETAILED_TIMING, vertical_active_low)] +
         ((block[kTiming + offsetof(EDID_DETAILED_TIMING, vertical_high)] >> 4) << 8);
}

// The sum of the block's bytes modulo 256; 0 for a valid block.
constexpr uint8_t ByteSum(const EDID_BYTES& block) {
  uint8_t sum = 0;
  for (uint8_t byte : block) sum = static_cast<uint8_t>(sum + byte);
  return sum;
}
