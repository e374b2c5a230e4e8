/*
 * Checks the fake's console, clock and hardware registers through the calls that a driver would
 * make, then compares with the state the fake exposes to tests. Output is read back as cells and
 * rows, keys are queued by the fixture and taken through the two input protocols, and time moves
 * on the fake clock. The machine tests go through port, MSR, time stamp and MMIO access functions,
 * and accesses the fake does not know must be reported as violations.
 */
#include "tests/fake/firmware_test.h"
#include "tests/fake/test/expect_violation.h"

namespace {

using ConsoleTest = FirmwareTest;

TEST_F(ConsoleTest, OutputLandsInCellsWithTheirAttribute) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = SystemTable()->con_out;
  const UINTN highlight = EfiTextAttribute(EFI_WHITE, EFI_BLUE);
  out->set_attribute(out, highlight);
  out->set_cursor_position(out, 10, 3);
  out->output_string(out, u"Boot Menu");
  EXPECT_EQ(firmware().console().RowText(3), u"          Boot Menu");
  EXPECT_EQ(firmware().console().Cell(10, 3).attribute, highlight);
  // Nine characters written from column 10 leave the cursor at 19.
  EXPECT_EQ(out->mode->cursor_column, 19);

  // The last row scrolls up on a line feed.
  out->set_cursor_position(out, 0, 24);
  out->output_string(out, u"last\r\nnew");
  EXPECT_EQ(firmware().console().RowText(23), u"last");
  EXPECT_EQ(firmware().console().RowText(24), u"new");
  // The scroll moves the whole screen, so the text from row 3 is now in row 2.
  EXPECT_EQ(firmware().console().RowText(2), u"          Boot Menu");

  UINTN columns = 0;
  UINTN rows = 0;
  // Mode 1 is the optional 80 by 50 mode, which this console does not offer, though the higher
  // mode 2 exists.
  EXPECT_EQ(out->query_mode(out, 1, &columns, &rows), EFI_UNSUPPORTED);
  ASSERT_EQ(out->set_mode(out, 2), EFI_SUCCESS);
  EXPECT_EQ(firmware().console().Columns(), 100u);
  EXPECT_EQ(firmware().console().Rows(), 31u);
}

TEST_F(ConsoleTest, KeysArriveThroughBothInputProtocols) {
  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* input_ex = nullptr;
  ASSERT_EQ(BootServices()->handle_protocol(SystemTable()->console_in_handle,
                                            &kSimpleTextInputExProtocolGuid,
                                            reinterpret_cast<void**>(&input_ex)),
            EFI_SUCCESS);
  Press(Key::Scan(SCAN_F2, EFI_LEFT_SHIFT_PRESSED));
  Press(Key::Scan(SCAN_NULL, EFI_LEFT_CONTROL_PRESSED));  // Control alone.
  Press(u'y');

  EFI_KEY_DATA key{};
  // Both protocols draw on one queue. This read takes F2 out of it, so the plain protocol below
  // starts at the lone control key.
  ASSERT_EQ(input_ex->read_key_stroke_ex(input_ex, &key), EFI_SUCCESS);
  EXPECT_EQ(key.key.scan_code, SCAN_F2);
  EXPECT_EQ(key.key_state.key_shift_state, EFI_SHIFT_STATE_VALID | EFI_LEFT_SHIFT_PRESSED);

  // Simple Text Input skips the lone control key.
  EFI_INPUT_KEY plain{};
  ASSERT_EQ(SystemTable()->con_in->read_key_stroke(SystemTable()->con_in, &plain), EFI_SUCCESS);
  EXPECT_EQ(plain.unicode_char, u'y');
  EXPECT_EQ(SystemTable()->con_in->read_key_stroke(SystemTable()->con_in, &plain), EFI_NOT_READY);
}

TEST_F(ConsoleTest, WaitingForAKeyTakesExactlyUntilItIsPressed) {
  PressLater(3000, Key::Enter());
  UINTN index = 0;
  EFI_EVENT wait = SystemTable()->con_in->wait_for_key;
  ASSERT_EQ(BootServices()->wait_for_event(1, &wait, &index), EFI_SUCCESS);
  // 3000 milliseconds are 3,000,000,000 nanoseconds. The exact comparison holds only if the clock
  // starts at zero and the wait adds nothing of its own.
  EXPECT_EQ(firmware().events().NowNanoseconds(), 3'000'000'000u);
  EFI_INPUT_KEY key{};
  ASSERT_EQ(SystemTable()->con_in->read_key_stroke(SystemTable()->con_in, &key), EFI_SUCCESS);
  EXPECT_EQ(key.unicode_char, CHAR_CARRIAGE_RETURN);
}

using MachineTest = FirmwareTest;

TEST_F(MachineTest, TheResetPortResetsTheMachine) {
  FakeHardware& machine = firmware().hardware();
  // Setting the port from the hardware side only places a value. The reset comes from the write
  // through PortWrite8, as the two checks of WasReset show.
  machine.SetPort(FakeHardware::kResetControlPort, FakeHardware::kResetControlFullReset);
  EXPECT_EQ(PortRead8(FakeHardware::kResetControlPort) & FakeHardware::kResetControlFullReset,
            FakeHardware::kResetControlFullReset);
  EXPECT_FALSE(firmware().WasReset());
  PortWrite8(FakeHardware::kResetControlPort, 0x0E);
  EXPECT_TRUE(firmware().WasReset());
}

TEST_F(MachineTest, CmosIsReachedThroughItsIndexPorts) {
  firmware().hardware().Cmos(0x0E) = 0x40;
  // The top bit of the index port is the NMI mask and not part of the index, so 0x8E still selects
  // cell 0x0E.
  PortWrite8(FakeHardware::kCmosIndexPort, 0x80 | 0x0E);  // With NMI masked.
  EXPECT_EQ(PortRead8(FakeHardware::kCmosDataPort), 0x40);
  // The extended pair addresses the second bank, so index 0x05 is cell kCmosBankSize + 0x05 in the
  // flat numbering of Cmos().
  PortWrite8(FakeHardware::kCmosExtendedIndexPort, 0x05);
  PortWrite8(FakeHardware::kCmosExtendedDataPort, 0x5A);
  EXPECT_EQ(firmware().hardware().Cmos(FakeHardware::kCmosBankSize + 0x05), 0x5A);
}

TEST_F(MachineTest, TheTimeStampCounterCalibratesAgainstStall) {
  const uint64_t before = ReadTimeStampCounter();
  // Stall counts microseconds, so this is one millisecond, and 2,500,000 ticks in it make 2.5 GHz.
  // The tolerance of 1000 ticks is 0.04 percent.
  BootServices()->stall(1000);
  const uint64_t ticks_per_millisecond = ReadTimeStampCounter() - before;
  EXPECT_NEAR(static_cast<double>(ticks_per_millisecond), 2'500'000.0, 1000.0);
}

TEST_F(MachineTest, UnknownMsrsAndUnmappedMmioFailTheTest) {
  EXPECT_VIOLATION(ReadMsr(0x1B), "does not have");
  firmware().hardware().SetMsr(0x1B, 0xFEE00900);
  EXPECT_EQ(ReadMsr(0x1B), 0xFEE00900u);

  constexpr uintptr_t kWindow = 0xFED00000;
  firmware().hardware().MapMmio(kWindow, 0x400);
  MmioWrite32(kWindow + 0x10, 0x12345678);
  // The write is little-endian: 78 56 34 12 from offset 0x10 on, which puts 0x12 at 0x13.
  EXPECT_EQ(firmware().hardware().MmioByte(kWindow + 0x13), 0x12);
  // The window ends at 0x400. Four bytes from 0x3FE reach 0x401, so the read is refused although
  // it starts inside.
  EXPECT_VIOLATION(MmioRead32(kWindow + 0x3FE), "outside every mapped window");
}

}  // namespace
