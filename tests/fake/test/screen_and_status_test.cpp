/*
 * Tests two protocols that the fake firmware offers to a driver, graphics output and status code
 * reporting. Each test locates the protocol as a driver does, calls it, and compares the effect
 * with what the fake recorded: pixels of its screen or kept reports.
 */
#include "tests/fake/firmware_test.h"
#include "tests/fake/test/expect_violation.h"
#include "uefi/graphics_output.h"
#include "uefi/status_code.h"

namespace {

using ScreenTest = FirmwareTest;

TEST_F(ScreenTest, BltPaintsAndReadsTheFrameBuffer) {
  FakeGraphicsOutput& screen = firmware().AddGraphicsOutput();
  EFI_GRAPHICS_OUTPUT_PROTOCOL* gop = nullptr;
  ASSERT_EQ(BootServices()->locate_protocol(&kGraphicsOutputProtocolGuid, nullptr,
                                            reinterpret_cast<void**>(&gop)),
            EFI_SUCCESS);
  // max_mode is one past the last valid mode number, so if no mode is 1024 x 768, set_mode gets an
  // invalid number and the test stops there.
  uint32_t wanted = gop->mode->max_mode;
  for (uint32_t mode = 0; mode < gop->mode->max_mode; ++mode) {
    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info = nullptr;
    UINTN size = 0;
    ASSERT_EQ(gop->query_mode(gop, mode, &size, &info), EFI_SUCCESS);
    if (info->horizontal_resolution == 1024 && info->vertical_resolution == 768) wanted = mode;
    // query_mode allocates the information for each mode, and the caller frees it.
    BootServices()->free_pool(info);
  }
  ASSERT_EQ(gop->set_mode(gop, wanted), EFI_SUCCESS);
  EXPECT_EQ(screen.Width(), 1024u);

  // The fields are blue, green, red and reserved, so this colour reads as 0x1CECFE when red is the
  // high byte.
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL accent = {0xFE, 0xEC, 0x1C, 0};
  // Fills x 10 to 13 and y 20 to 21, so (13, 21) is the last painted pixel and (14, 21) is just
  // outside.
  ASSERT_EQ(gop->blt(gop, &accent, EfiBltVideoFill, 0, 0, 10, 20, 4, 2, 0), EFI_SUCCESS);
  EXPECT_EQ(screen.Pixel(13, 21), 0x1CECFEu);
  EXPECT_EQ(screen.Pixel(14, 21), 0u);

  // A 2 x 2 piece of a 3-pixel-wide buffer, copied out and back elsewhere.
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL buffer[6] = {};
  // The row length is given in bytes: half of the 24-byte buffer is 12, or 3 pixels. Copying
  // starts at column 1, so buffer[0] stays black.
  ASSERT_EQ(gop->blt(gop, buffer, EfiBltVideoToBltBuffer, 12, 20, 1, 0, 2, 2, sizeof(buffer) / 2),
            EFI_SUCCESS);
  EXPECT_EQ(buffer[1].red, 0x1C);
  EXPECT_EQ(buffer[0].red, 0);
  ASSERT_EQ(gop->blt(gop, buffer, EfiBltBufferToVideo, 1, 0, 500, 500, 2, 2, sizeof(buffer) / 2),
            EFI_SUCCESS);
  EXPECT_EQ(screen.Pixel(501, 501), 0x1CECFEu);

  // Columns 1020 to 1024 are asked for, and the last valid one is 1023.
  EXPECT_VIOLATION(gop->blt(gop, &accent, EfiBltVideoFill, 0, 0, 1020, 0, 5, 1, 0),
                   "does not fit the 1024 x 768 screen");
}

using StatusCodeTest = FirmwareTest;

TEST_F(StatusCodeTest, ReportsAreKeptWithTheirText) {
  EFI_STATUS_CODE_PROTOCOL* status_code = nullptr;
  ASSERT_EQ(BootServices()->locate_protocol(&kStatusCodeRuntimeProtocolGuid, nullptr,
                                            reinterpret_cast<void**>(&status_code)),
            EFI_SUCCESS);
  EFI_STATUS_CODE_STRING_DATA record{};
  record.data_header.header_size = sizeof(EFI_STATUS_CODE_DATA);
  // The size counts only what follows the common header, not the header itself.
  record.data_header.size = sizeof(record) - sizeof(EFI_STATUS_CODE_DATA);
  record.data_header.type = kStatusCodeDataTypeStringGuid;
  record.string_type = EfiStringAscii;
  record.string.ascii = "DNS query sent";
  status_code->report_status_code(EFI_DEBUG_CODE, EFI_SOFTWARE_DXE_BS_DRIVER, 0, nullptr,
                                  &record.data_header);
  ASSERT_EQ(firmware().status_code().Reports().size(), 1u);
  EXPECT_EQ(firmware().status_code().Reports()[0].type, EFI_DEBUG_CODE);
  EXPECT_EQ(firmware().status_code().Reports()[0].text, "DNS query sent");
}

}  // namespace
