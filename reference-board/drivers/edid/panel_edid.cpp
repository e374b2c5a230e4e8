/*
 * Builds the panel's 128-byte EDID at compile time from the constants below and hands out copies
 * of it. MakePanelEdid fills a zeroed EDID_BASE_BLOCK, taking the chromaticity, the detailed
 * timing and two descriptors from the helpers before it. It then turns the block into plain bytes
 * and sets the checksum last, since that depends on every other byte. The static_asserts read the
 * result back, so a wrong sum or active size stops the build.
 */
#include "reference-board/drivers/edid/panel_edid.h"

#include <bit>

namespace {

constexpr uint8_t kEdidHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr uint8_t kEdidVersion = 1;
constexpr uint8_t kEdidRevision = 4;

// "FOY" in the EDID's letter code: 'A' is 1, five bits a letter.
constexpr uint16_t ManufacturerCode(char first, char second, char third) {
  constexpr int kLetterBits = 5;
  // 'F', 'O' and 'Y' are 6, 15 and 25, so the code is 0x1800 | 0x01E0 | 0x0019 = 0x19F9. The
  // letters must be capitals: 'a' would give 33, which spills into the next letter's bits.
  return static_cast<uint16_t>(((first - 'A' + 1) << (2 * kLetterBits)) |
                               ((second - 'A' + 1) << kLetterBits) | (third - 'A' + 1));
}
constexpr uint16_t kManufacturer = ManufacturerCode('F', 'O', 'Y');
constexpr uint16_t kProductCode = 0x1024;
constexpr uint32_t kSerialNumber = 1;
constexpr uint8_t kWeekOfManufacture = 1;
constexpr uint8_t kYearOfManufacture = 2024 - 1990;

// Digital input, 8 bits a colour, DisplayPort.
constexpr uint8_t kVideoInput = 0x80 | 0x30 | 0x05;
constexpr uint8_t kGamma22 = 220 - 100;
// sRGB is the default colour space; the preferred timing is the native mode.
constexpr uint8_t kFeatureStandardColourSpace = 0x04;
constexpr uint8_t kFeaturePreferredIsNative = 0x02;

// The panel's mode: VESA 1024 x 768 at 60 Hz, 65 MHz, both syncs negative.
constexpr uint32_t kPixelClock10khz = 6500;
constexpr uint32_t kHorizontalActive = 1024;
// With blanking the frame is 1344 x 806, and 65 MHz / (1344 x 806) gives the 60 Hz. Changing the
// clock, an active size or a blanking size alone shifts the refresh rate.
constexpr uint32_t kHorizontalBlanking = 320;
constexpr uint32_t kHorizontalSyncOffset = 24;
constexpr uint32_t kHorizontalSyncWidth = 136;
constexpr uint32_t kVerticalActive = 768;
constexpr uint32_t kVerticalBlanking = 38;
constexpr uint32_t kVerticalSyncOffset = 3;
constexpr uint32_t kVerticalSyncWidth = 6;
constexpr uint32_t kWidthMm = 304;
constexpr uint32_t kHeightMm = 228;
// Bits 4 and 3 select digital separate sync; bits 2 and 1, left clear, make the vertical and
// horizontal sync negative.
constexpr uint8_t kDigitalSeparateSyncNegative = 0x18;

// Established timings: 640 x 480 and 800 x 600 in the first byte, 1024 x 768 in the second.
constexpr uint8_t kEstablished640x480 = 0x20;
constexpr uint8_t kEstablished800x600 = 0x01;
constexpr uint8_t kEstablished1024x768 = 0x08;
constexpr uint16_t kUnusedStandardTiming = 0x0101;

// Chromaticity in thousandths: the sRGB primaries and the D65 white point.
struct CHROMATICITY_POINT {
  uint32_t x;
  uint32_t y;
};
constexpr CHROMATICITY_POINT kRed = {640, 330};
constexpr CHROMATICITY_POINT kGreen = {300, 600};
constexpr CHROMATICITY_POINT kBlue = {150, 60};
constexpr CHROMATICITY_POINT kWhite = {313, 329};

constexpr uint8_t kTagRangeLimits = 0xFD;
constexpr uint8_t kTagProductName = 0xFC;
constexpr uint8_t kTagDummy = 0x10;
constexpr uint8_t kMinVerticalHz = 50;
constexpr uint8_t kMaxVerticalHz = 75;
constexpr uint8_t kMinHorizontalKhz = 30;
constexpr uint8_t kMaxHorizontalKhz = 60;
constexpr uint8_t kMaxPixelClock10Mhz = 8;
constexpr char kProductName[] = "Foyer Panel";
constexpr uint8_t kTextEnd = 0x0A;
constexpr uint8_t kTextPad = 0x20;

constexpr uint8_t Low(uint32_t value) { return static_cast<uint8_t>(value & 0xFF); }
// Packs bits 8 to 11 of two values into one byte: 1024 (0x400) and 320 (0x140) give 0x41. A value
// above 4095 loses its upper bits.
constexpr uint8_t HighNibbles(uint32_t upper, uint32_t lower) {
  return static_cast<uint8_t>((((upper >> 8) & 0x0F) << 4) | ((lower >> 8) & 0x0F));
}
// A coordinate in 1/1024 units.
constexpr uint32_t Tenbit(uint32_t thousandths) { return (thousandths * 1024 + 500) / 1000; }

// Bytes 0 and 1 collect the two lowest bits of the coordinates; from byte 2 on come their upper
// eight bits, as x, y pairs in the order of `points`.
constexpr void FillChromaticity(uint8_t (&bytes)[10]) {
  const CHROMATICITY_POINT points[] = {kRed, kGreen, kBlue, kWhite};
  uint32_t low_bits[2] = {};
  for (int i = 0; i < 4; ++i) {
    const uint32_t x = Tenbit(points[i].x);
    const uint32_t y = Tenbit(points[i].y);
    // Two points a low-bits byte, the first point in the upper half.
    const int shift = (i % 2 == 0) ? 4 : 0;
    // Red is 655, 338 in 1/1024 units, whose low bits 3 and 2 make 0xE for the upper half; green,
    // 307, 614, makes 0xE for the lower, so byte 0 is 0xEE.
    low_bits[i / 2] |= (((x & 3) << 2) | (y & 3)) << shift;
    bytes[2 + 2 * i] = static_cast<uint8_t>(x >> 2);
    bytes[3 + 2 * i] = static_cast<uint8_t>(y >> 2);
  }
  bytes[0] = static_cast<uint8_t>(low_bits[0]);
  bytes[1] = static_cast<uint8_t>(low_bits[1]);
}

constexpr EDID_DETAILED_TIMING PreferredTiming() {
  EDID_DETAILED_TIMING timing = {};
  timing.pixel_clock_10khz = kPixelClock10khz;
  timing.horizontal_active_low = Low(kHorizontalActive);
  timing.horizontal_blanking_low = Low(kHorizontalBlanking);
  timing.horizontal_high = HighNibbles(kHorizontalActive, kHorizontalBlanking);
  timing.vertical_active_low = Low(kVerticalActive);
  timing.vertical_blanking_low = Low(kVerticalBlanking);
  timing.vertical_high = HighNibbles(kVerticalActive, kVerticalBlanking);
  timing.horizontal_sync_offset_low = Low(kHorizontalSyncOffset);
  timing.horizontal_sync_width_low = Low(kHorizontalSyncWidth);
  // Offset 3 and width 6 give 0x36. Only four bits of each fit here and two more go to sync_high,
  // so neither may exceed 63.
  timing.vertical_sync_low =
      static_cast<uint8_t>(((kVerticalSyncOffset & 0x0F) << 4) | (kVerticalSyncWidth & 0x0F));
  timing.sync_high = static_cast<uint8_t>(
      (((kHorizontalSyncOffset >> 8) & 3) << 6) | (((kHorizontalSyncWidth >> 8) & 3) << 4) |
      (((kVerticalSyncOffset >> 4) & 3) << 2) | ((kVerticalSyncWidth >> 4) & 3));
  timing.width_mm_low = Low(kWidthMm);
  timing.height_mm_low = Low(kHeightMm);
  timing.size_mm_high = HighNibbles(kWidthMm, kHeightMm);
  timing.flags = kDigitalSeparateSyncNegative;
  return timing;
}

constexpr EDID_DISPLAY_DESCRIPTOR RangeLimits() {
  EDID_DISPLAY_DESCRIPTOR descriptor = {};
  descriptor.tag = kTagRangeLimits;
  const uint8_t limits[] = {kMinVerticalHz, kMaxVerticalHz, kMinHorizontalKhz, kMaxHorizontalKhz,
                            kMaxPixelClock10Mhz};
  // Fills data[0] to data[4]; data[5] keeps the initializer's zero, so the line feed lands in
  // data[6] and the padding runs to data[12].
  for (size_t i = 0; i < sizeof(limits); ++i) descriptor.data[i] = limits[i];
  // No timing formula follows; the rest is the line feed and padding of text descriptors.
  descriptor.data[sizeof(limits) + 1] = kTextEnd;
  for (size_t i = sizeof(limits) + 2; i < sizeof(descriptor.data); ++i) {
    descriptor.data[i] = kTextPad;
  }
  return descriptor;
}

constexpr EDID_DISPLAY_DESCRIPTOR ProductName() {
  EDID_DISPLAY_DESCRIPTOR descriptor = {};
  descriptor.tag = kTagProductName;
  size_t at = 0;
  for (; kProductName[at] != '\0'; ++at) descriptor.data[at] = kProductName[at];
  // The 11 characters of the name put the line feed in data[11] and one pad in data[12]. A name
  // may have 12 characters at most; a longer one would index past `data`, which compile-time
  // evaluation rejects.
  descriptor.data[at++] = kTextEnd;
  for (; at < sizeof(descriptor.data); ++at) descriptor.data[at] = kTextPad;
  return descriptor;
}

constexpr EDID_BYTES MakePanelEdid() {
  EDID_BASE_BLOCK block = {};
  for (size_t i = 0; i < sizeof(kEdidHeader); ++i) block.header[i] = kEdidHeader[i];
  // Upper byte first: 0x19, then 0xF9. The product code and serial number instead take the
  // machine's own byte order, which must be little-endian to suit an EDID.
  block.manufacturer[0] = static_cast<uint8_t>(kManufacturer >> 8);
  block.manufacturer[1] = Low(kManufacturer);
  block.product_code = kProductCode;
  block.serial_number = kSerialNumber;
  block.week = kWeekOfManufacture;
  block.year = kYearOfManufacture;
  block.version = kEdidVersion;
  block.revision = kEdidRevision;
  block.video_input = kVideoInput;
  block.width_cm = kWidthMm / 10;
  block.height_cm = kHeightMm / 10;
  block.gamma = kGamma22;
  block.features = kFeatureStandardColourSpace | kFeaturePreferredIsNative;
  FillChromaticity(block.chromaticity);
  block.established_timings[0] = kEstablished640x480 | kEstablished800x600;
  block.established_timings[1] = kEstablished1024x768;
  for (uint16_t& timing : block.standard_timings) timing = kUnusedStandardTiming;
  block.preferred_timing = PreferredTiming();
  block.descriptors[0] = RangeLimits();
  block.descriptors[1] = ProductName();
  block.descriptors[2].tag = kTagDummy;

  auto bytes = std::bit_cast<EDID_BYTES>(block);
  // The checksum byte is still 0 here, so the sum is that of the other 127 bytes. If that sum were
  // 0, the cast would turn 0x100 into 0.
  bytes[offsetof(EDID_BASE_BLOCK, checksum)] = static_cast<uint8_t>(0x100 - ByteSum(bytes));
  return bytes;
}

constexpr EDID_BYTES kPanelEdid = MakePanelEdid();

static_assert(ByteSum(kPanelEdid) == 0);
static_assert(PreferredWidth(kPanelEdid) == kHorizontalActive);
static_assert(PreferredHeight(kPanelEdid) == kVerticalActive);

}  // namespace

EDID_BYTES PanelEdid() { return kPanelEdid; }
