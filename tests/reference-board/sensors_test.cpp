// The board's simulated fan controller and sensors, its SMBIOS reading and its information
// protocols, as the setup utility's providers call them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "reference-board/drivers/sensors/board_info.h"
#include "reference-board/drivers/sensors/fan_calibration.h"
#include "tests/fake/firmware_test.h"
#include "uefi/board_contract.h"
#include "uefi/configuration_table.h"

namespace {

using REGS = FAN_CURVE_REGISTERS;

TEST(FanRegisterFile, DutyFollowsTheProgrammedCurveAndTheFanStallsBelowItsMinimum) {
  FanRegisterFile fans;
  // The two-slope program for (30, 50, 70) and duties (77, 128): slopes 20 and 50 eighths.
  fans.Write(kFanBankCurve, REGS::kStartTemperature, 30);
  // From this temperature on the duty is 255, whatever the slopes would give.
  fans.Write(kFanBankCurve, REGS::kFullSpeedTemperature, 70);
  fans.Write(kFanBankCurve, REGS::kStartDuty, 77);
  fans.Write(kFanBankCurve, REGS::kSlope, 20);
  fans.Write(kFanBankBreak, REGS::kBreakTemperature, 50);
  // The second slope is stored as an addition to the first: 20 + 30 gives 50 eighths of a duty
  // step per degree above the break.
  fans.Write(kFanBankBreak, REGS::kSecondSlope, 30 | kSecondSlopeOn);
  struct CASE {
    int temperature;
    uint8_t duty;
  };
  // At or below 30 degrees the duty stays at 77. At 50 it is 77 + 20 * 20 / 8 = 127, at 60 it is
  // 127 + 10 * 50 / 8 = 189 with the fraction dropped, and at 69 it is 127 + 19 * 50 / 8 = 245. At
  // 70 it jumps to 255.
  for (const CASE& c :
       {CASE{20, 77}, CASE{30, 77}, CASE{50, 127}, CASE{60, 189}, CASE{69, 245}, CASE{70, 255}}) {
    EXPECT_EQ(fans.Duty(kCpuFanChannel, c.temperature), c.duty) << c.temperature;
  }
  // The chassis channel keeps its power-on curve: four duty steps a degree from 77 at 30.
  EXPECT_EQ(fans.Duty(kChassisFanChannel, 40), 117);

  EXPECT_EQ(fans.SpeedAtDuty(kCpuFanChannel, 255), 2400u);
  // Speed is proportional to duty, 2400 * 51 / 255 = 480, down to the lowest duty that still turns
  // the fan. One step less gives zero instead of a slower speed.
  EXPECT_EQ(fans.SpeedAtDuty(kCpuFanChannel, 51), 480u);
  EXPECT_EQ(fans.SpeedAtDuty(kCpuFanChannel, 50), 0u);
  EXPECT_EQ(fans.SpeedAtDuty(kChassisFanChannel, 76), 0u);
}

TEST(FanRegisterFile, AFanOffControlStopsTheFanBelowItsTemperature) {
  FanRegisterFile fans;
  // The chassis fan has the same registers as the CPU fan, one stride further on.
  const uint8_t chassis_control = REGS::kControl + REGS::kChannelStride;
  ASSERT_EQ(fans.Write(kFanBankCurve, chassis_control, 45), EFI_SUCCESS);
  // The limit itself belongs to the running side: 44 degrees stops the fan and 45 turns it.
  EXPECT_EQ(fans.Speed(kChassisFanChannel, 44), 0u);
  EXPECT_GT(fans.Speed(kChassisFanChannel, 45), 0u);
  uint8_t value = 0;
  // Banks count from zero, so kFanBanks is the first number past the last bank and has to be
  // refused.
  EXPECT_EQ(fans.Read(kFanBanks, 0, &value), EFI_INVALID_PARAMETER);
}

TEST(DriftingReading, WandersWithinItsBandInSmallSteps) {
  DriftingReading reading(1000, 10, 3, 0x1234);
  int32_t previous = 1000;
  bool moved = false;
  for (int i = 0; i < 2000; ++i) {
    const int32_t value = reading.Next();
    EXPECT_LE(std::abs(value - 1000), 10);
    EXPECT_LE(std::abs(value - previous), 3);
    // Without this, a reading stuck at 1000 would pass both bounds above.
    moved |= value != previous;
    previous = value;
  }
  EXPECT_TRUE(moved);
}

// An SMBIOS structure: the formatted area, then its strings.
std::vector<uint8_t> Structure(uint8_t type, std::vector<uint8_t> area,
                               const std::vector<std::string>& strings) {
  // The length byte covers the four header bytes and the formatted area but not the strings. The
  // two zeros after it are the handle.
  std::vector<uint8_t> out = {type, static_cast<uint8_t>(area.size() + 4), 0, 0};
  out.insert(out.end(), area.begin(), area.end());
  for (const std::string& text : strings) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
  }
  // The string list ends with an extra zero byte, and an empty list still needs two.
  // Structure(127, {}, {}) therefore takes six bytes: 127, 4 and four zeros.
  if (strings.empty()) out.push_back(0);
  out.push_back(0);
  return out;
}

// Offsets are given as SMBIOS counts them, from the start of the structure, while area begins
// after the four-byte header; hence offset - 4 for the low byte and offset - 3 for the high one.
// The offset must be at least 4 and both bytes must lie inside area.
void Put16(std::vector<uint8_t>& area, size_t offset, uint16_t value) {
  area[offset - 4] = value & 0xFF;
  area[offset - 3] = value >> 8;
}

std::vector<uint8_t> Processor(uint16_t external_clock, uint16_t current_speed) {
  std::vector<uint8_t> area(0x2C);
  Put16(area, 0x12, external_clock);
  Put16(area, 0x16, current_speed);
  return Structure(4, area, {"CPU 0"});
}

// String fields hold a number counted from 1 into the list at the end, not the text. The area
// reaches past the extended size at 0x1C, and the part number ends in spaces to show that the
// reader trims them.
std::vector<uint8_t> MemoryDevice(uint16_t size, uint16_t speed, uint32_t extended_size = 0) {
  std::vector<uint8_t> area(0x24);
  Put16(area, 0x0C, size);
  area[0x10 - 4] = 1;  // locator
  Put16(area, 0x15, speed);
  area[0x17 - 4] = 2;  // manufacturer
  area[0x1A - 4] = 3;  // part number
  std::memcpy(&area[0x1C - 4], &extended_size, sizeof(extended_size));
  return Structure(17, area, {"DIMM 0", "Foyer", "FY-3200  "});
}

std::vector<uint8_t> Table(const std::vector<std::vector<uint8_t>>& structures) {
  std::vector<uint8_t> out;
  for (const auto& s : structures) out.insert(out.end(), s.begin(), s.end());
  // A structure of type 127 marks the end of an SMBIOS table.
  const std::vector<uint8_t> end = Structure(127, {}, {});
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

TEST(SmbiosFacts, ReadsTheProcessorClocksAndEachMemorySlot) {
  const std::vector<uint8_t> table =
      Table({Processor(100, 3400), MemoryDevice(0x2000, 3200), MemoryDevice(0, 0)});
  const SMBIOS_FACTS facts = ParseSmbiosTable(table);
  EXPECT_EQ(facts.cpu_mhz, 3400u);
  EXPECT_EQ(facts.external_clock_mhz, 100u);
  // The empty slot counts too: it is listed with a size of zero instead of being skipped.
  ASSERT_EQ(facts.slot_count, 2u);
  EXPECT_EQ(facts.slots[0].size_mb, 8192u);
  EXPECT_EQ(facts.slots[0].speed_mhz, 3200u);
  EXPECT_STREQ(facts.slots[0].locator, "DIMM 0");
  EXPECT_STREQ(facts.slots[0].part_number, "FY-3200");
  EXPECT_EQ(facts.slots[1].size_mb, 0u);

  // A table cut inside a record's strings keeps what came before it.
  const std::vector<uint8_t> cut(table.begin(), table.end() - 20);
  const SMBIOS_FACTS partial = ParseSmbiosTable(cut);
  EXPECT_EQ(partial.cpu_mhz, 3400u);
  EXPECT_EQ(partial.slot_count, 1u);
}

TEST(SmbiosFacts, MemorySizesInEachOfTheirEncodings) {
  struct CASE {
    uint16_t size;
    uint32_t extended;
    uint64_t megabytes;
  };
  // The top bit switches the unit from megabytes to kilobytes, so 0x8000 | 0x4000 is 16384 KB or
  // 16 MB. 0x7FFF sends the reader to the extended size, and 0xFFFF means unknown, which is
  // reported as zero.
  const CASE cases[] = {
      {0x0400, 0, 1024}, {0x8000 | 0x4000, 0, 16}, {0x7FFF, 65536, 65536}, {0xFFFF, 0, 0}};
  for (const CASE& c : cases) {
    const SMBIOS_FACTS facts = ParseSmbiosTable(Table({MemoryDevice(c.size, 0, c.extended)}));
    ASSERT_EQ(facts.slot_count, 1u);
    EXPECT_EQ(facts.slots[0].size_mb, c.megabytes) << std::hex << c.size;
  }
}

class BoardSensors : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    table_ = Table({Processor(100, 3400), MemoryDevice(0x2000, 3200), MemoryDevice(0, 0)});
    // An SMBIOS 3 entry point: the anchor text, the table's size at 0x0C and its address at 0x10.
    // It holds the raw address of table_, so both vectors are members and must not be resized
    // while the test runs.
    entry_.assign(0x18, 0);
    std::memcpy(entry_.data(), "_SM3_", 5);
    const uint32_t size = table_.size();
    const uint64_t address = reinterpret_cast<uintptr_t>(table_.data());
    std::memcpy(&entry_[0x0C], &size, sizeof(size));
    std::memcpy(&entry_[0x10], &address, sizeof(address));
    BootServices()->install_configuration_table(&kSmbios3TableGuid, entry_.data());
    SetBrand("  Foyer Reference CPU @ 3.40GHz");
    // The facts are gathered once here, so the SMBIOS entry and the CPUID brand have to be in
    // place before this line.
    info_.emplace(GatherBoardFacts(SystemTable()), monitor_);
    ASSERT_EQ(info_->Install(BootServices()), EFI_SUCCESS);
  }

  // CPUID returns the brand as 48 bytes over three leaves, 16 bytes each, from 0x80000002. Leaf
  // 0x80000000 reports the highest extended leaf, so a reader can tell that the brand exists.
  void SetBrand(const char* text) {
    char brand[48] = {};
    std::strncpy(brand, text, sizeof(brand));
    firmware().hardware().SetCpuid(0x80000000, 0, {0x80000004, 0, 0, 0});
    for (uint32_t leaf = 0; leaf < 3; ++leaf) {
      CPUID_REGISTERS registers;
      std::memcpy(&registers, brand + leaf * 16, 16);
      firmware().hardware().SetCpuid(0x80000002 + leaf, 0, registers);
    }
  }

  // The cast is unchecked, so PROTOCOL must be the type that belongs to guid. A failed lookup is
  // recorded but does not end the test.
  template <typename PROTOCOL>
  PROTOCOL* Locate(const EFI_GUID& guid) {
    void* interface = nullptr;
    EXPECT_EQ(BootServices()->locate_protocol(&guid, nullptr, &interface), EFI_SUCCESS);
    return static_cast<PROTOCOL*>(interface);
  }

  std::vector<uint8_t> table_;
  std::vector<uint8_t> entry_;
  HardwareMonitor monitor_;
  std::optional<BoardInfo> info_;
};

TEST_F(BoardSensors, TheProcessorAndMemoryComeFromCpuidAndSmbios) {
  const auto* cpu = Locate<CPU_INFO_PROTOCOL>(kCpuInfoProtocolGuid);
  ASSERT_NE(cpu, nullptr);
  EXPECT_EQ(cpu->cpu_mhz, 3400u);
  // The 100 MHz external clock is 1000 units of 100 kHz, and 3400 / 100 gives a ratio of 34, or
  // 34000 thousandths.
  EXPECT_EQ(cpu->base_clock_100khz, 1000u);
  EXPECT_EQ(cpu->ratio_milli, 34000u);
  EXPECT_EQ(cpu->memory_mhz, 3200u);
  EXPECT_EQ(cpu->memory_mb, 8192u);

  auto* name = Locate<CPU_NAME_PROTOCOL>(kCpuNameProtocolGuid);
  CPU_NAME_RECORD* record = nullptr;
  ASSERT_EQ(name->get(name, kCpuNameSelectorBrand, &record), EFI_SUCCESS);
  // The two spaces in front of the brand set in SetUp are gone.
  EXPECT_STREQ(record->brand, "Foyer Reference CPU @ 3.40GHz");

  auto* dimms = Locate<DIMM_INFO_PROTOCOL>(kDimmInfoProtocolGuid);
  DIMM_INFO_RECORD dimm;
  ASSERT_EQ(dimms->get(dimms, 0, &dimm), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(dimm.name), u"FY-3200");
  EXPECT_EQ(dimm.size_mb, 8192u);
  EXPECT_EQ(dimm.speed_mhz, 3200u);
  EXPECT_TRUE(EFI_ERROR(dimms->get(dimms, 1, &dimm)));  // listed, but empty
  EXPECT_TRUE(EFI_ERROR(dimms->get(dimms, 2, &dimm)));  // no such slot
}

TEST_F(BoardSensors, ReadingsDriftNearTheirValuesAndFansFollowTheirRegisters) {
  auto* monitor = Locate<HW_MONITOR_PROTOCOL>(kHwMonitorProtocolGuid);
  const int32_t cpu = monitor->read_temperature(monitor, kSensorCpuTemperature);
  // Temperatures are in tenths of a degree, so this is 42 degrees, give or take three.
  EXPECT_NEAR(cpu, 420, 30);
  EXPECT_NEAR(monitor->read_voltage(monitor, kSensor12V), 12096, 48);
  EXPECT_EQ(monitor->read_voltage(monitor, 1), 0);
  // At about 42 degrees the power-on curve turns the CPU fan at 125 of 255.
  EXPECT_NEAR(monitor->read_fan_speed(monitor, kSensorCpuFan), 2400 * 125 / 255, 60);

  // Full speed, as the setup utility programs it.
  auto* fan = Locate<SMART_FAN_PROTOCOL>(kSmartFanProtocolGuid);
  // With a start duty of 255 the curve has nowhere left to rise, so the fan runs at full speed at
  // any temperature.
  ASSERT_EQ(fan->write(fan, kFanBankCurve, REGS::kStartDuty, 0xFF), EFI_SUCCESS);
  EXPECT_NEAR(monitor->read_fan_speed(monitor, kSensorCpuFan), 2400, 12);
  uint8_t value = 0;
  ASSERT_EQ(fan->read(fan, kFanBankCurve, REGS::kStartDuty, &value), EFI_SUCCESS);
  EXPECT_EQ(value, 0xFF);

  for (const TUNING_VOLTAGE_ENTRY& rail : kTuningVoltageTable) {
    // An entry with zero flags ends the table.
    if (rail.flags == 0) break;
    auto* reader = Locate<MEMORY_VOLTAGE_PROTOCOL>(rail.rail);
    uint64_t millivolts = 0;
    ASSERT_EQ(reader->read(reader, &millivolts), EFI_SUCCESS);
    EXPECT_GT(millivolts, 500u) << rail.question;
  }
}

TEST_F(BoardSensors, ACalibrationRequestStoresEachFansLowestDutyAndLeavesTheCurve) {
  ASSERT_EQ(ListenForFanTuningRequests(BootServices(), RuntimeServices(), monitor_.Fans()),
            EFI_SUCCESS);
  // A copy, not a reference, so it keeps the registers as they were before the calibration runs.
  FanRegisterFile before = monitor_.Fans();

  EFI_HANDLE handle = nullptr;
  // Installing the request GUID with no interface behind it is the whole signal. The listener must
  // be registered first, and its results are expected as soon as this call returns.
  ASSERT_EQ(BootServices()->install_protocol_interface(&handle, &FAN_TUNING_REQUEST,
                                                       EFI_NATIVE_INTERFACE, nullptr),
            EFI_SUCCESS);

  const auto* data = firmware().variables().Find(kFanCalibrateDataName, kFanCalibrateDataGuid);
  ASSERT_NE(data, nullptr);
  // The CPU fan stalls below 51 of 255 (20 %), the chassis fan below 77 (30 %).
  EXPECT_EQ(data->data, (std::vector<uint8_t>{20, 30}));
  const auto* flag = firmware().variables().Find(kFanCalibrateFlagName, kSetupVariableGuid);
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->data, (std::vector<uint8_t>{2, 0, 0, 0, 2, 0, 0, 0}));
  // Two strides from the control register cover the curve registers of both fans, so a duty left
  // over from the calibration would show on either.
  for (uint8_t reg = REGS::kControl; reg < REGS::kControl + 2 * REGS::kChannelStride; ++reg) {
    uint8_t now = 0, then = 0;
    monitor_.Fans().Read(kFanBankCurve, reg, &now);
    before.Read(kFanBankCurve, reg, &then);
    EXPECT_EQ(now, then) << std::hex << int{reg};
  }
  BootServices()->uninstall_protocol_interface(handle, &FAN_TUNING_REQUEST, nullptr);
}

}  // namespace
