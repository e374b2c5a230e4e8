/*
 * Turns the stored fan settings into curve tables, publishes the table in use for each fan and
 * programs the fan controller. LoadFanTables rebuilds gFanTables, an A and a B table per fan, from
 * the "ZFan" and "ZFanConfig" buffers, then copies each fan's table in use into gActiveFanTables,
 * whose memory is itself the installed protocol. SelectFanTable repeats that copy for another
 * table; ApplyFanProfile carries a choice into the cached "ZFan" bytes, the tables and the
 * controller's registers. The active tables are copies, so a change to gFanTables does not reach
 * them by itself.
 */
#include "frontend/tools/fan_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "browser/lib/firmware_services.h"
#include "frontend/front_end_state.h"
#include "frontend/service/setup_service.h"
#include "frontend/tools/board_info.h"
#include "platform/hardware.h"
#include "uefi/smart_fan.h"

namespace {

constexpr uint32_t kMaxPwm = 255;
constexpr uint32_t kMaxPercent = 100;
// In PWM units: 51 is 20 % of 255 and 153 is 60 %.
constexpr uint32_t kDefaultMinimumDutyA = 51;
constexpr uint32_t kDefaultMinimumDutyB = 153;
constexpr uint32_t kFanGap = 5;  // degrees between neighbouring manual points
constexpr uint8_t kMaxSlope = 127;
constexpr int32_t kSlopeWholeShift = 3;
constexpr int32_t kSlopeThousandths = 1000;
constexpr int32_t kSlopeEighth = 125;

// "ZFan": the fan tool's choices and the manual points of both tables of each fan.
constexpr UINTN kZFanSize = 34;
// Byte offsets of one fan's settings. Points 1 and 2 have a byte for each table, but point 3 has a
// single one, so storing a manual curve for one table also moves the other's third point at the
// next load.
struct ZFAN_BYTES {
  UINTN control;
  UINTN profile;
  UINTN x3;
  UINTN duty3;
  UINTN x2[2];  // table A, table B
  UINTN duty2[2];
  UINTN x1[2];
  UINTN duty1[2];
};
constexpr ZFAN_BYTES kCpuZFan = {0, 1, 5, 6, {7, 8}, {9, 10}, {11, 12}, {13, 14}};
constexpr ZFAN_BYTES kChassisZFan = {18, 19, 23, 24, {25, 26}, {27, 28}, {29, 30}, {31, 32}};
constexpr UINTN kZFanChassisFanOff = 33;
// The control byte.
constexpr uint8_t kControlFullSpeed = 0;
// Full speed and automatic name no table, so UsesTableB then asks the feature byte; the two values
// below name it outright.
constexpr uint8_t kControlAutomatic = 1;
constexpr uint8_t kControlTableB = 2;
constexpr uint8_t kControlTableA = 3;

// "ZFanConfig": the standard curves (five temperatures, four duties) and the profile offsets.
constexpr UINTN kZFanConfigSize = 56;
// Four tables of 9 bytes fill bytes 0 to 35. Groups of five offsets follow: Turbo at 36 and 41,
// Silent at 46 and 51, ending at byte 55.
constexpr UINTN kConfigCurveBytes = 9;
constexpr UINTN kConfigDuties = 4;
constexpr UINTN kConfigTurboOffsets[2] = {36, 41};   // A tables, B tables
constexpr UINTN kConfigSilentOffsets[2] = {46, 51};  // A tables, B tables

constexpr const CHAR16* kZFanName = u"ZFan";
constexpr const CHAR16* kZFanConfigName = u"ZFanConfig";
constexpr const CHAR16* kHwmFeaturesName = u"SetupHWMFeatures";
constexpr UINTN kHwmFeaturesSize = 7;
constexpr UINTN kHwmCpuTypeB = 0;
constexpr UINTN kHwmChassisTypeB = 2;

// The chassis header's drive mode: bit 3 of two words of the board's chipset.
constexpr uintptr_t kHeaderModeWord = 0xFEC30000;
constexpr uintptr_t kHeaderModeSecondWord = 0xFEC30008;
constexpr uint32_t kHeaderModeBit = 1u << 3;
constexpr uint8_t kHeaderTableB = 2;
constexpr uint8_t kHeaderTableA = 3;

// The fan controller's registers of channel c (n = c - 1).
constexpr uint8_t kBankCurve = 0;
constexpr uint8_t kBankBreak = 2;
constexpr uint8_t kCurveStride = 8;
constexpr uint8_t kBreakStride = 16;
constexpr uint8_t kRegControl = 0x60;
constexpr uint8_t kRegStartTemperature = 0x61;
constexpr uint8_t kRegFullTemperature = 0x62;
constexpr uint8_t kRegStartDuty = 0x63;
constexpr uint8_t kRegSlope = 0x64;
constexpr uint8_t kRegSlopeHigh = 0x65;
constexpr uint8_t kRegBreakTemperature = 0x10;
constexpr uint8_t kRegSecondSlope = 0x11;
constexpr uint8_t kRegBreakUnused1 = 0x13;
constexpr uint8_t kRegBreakUnused2 = 0x15;
constexpr uint8_t kRegBreakUnused3 = 0x19;
// The channel number is added without subtracting 1: channel 1 has its enable bit in register
// 0x15, channel 2 in 0x16.
constexpr uint8_t kRegChannelEnableBase = 0x14;
constexpr uint8_t kRegCommit = 0x0A;
constexpr uint8_t kBitOn = 0x80;  // smart control, second slope in use, channel enable, commit
constexpr uint8_t kFullDuty = 0xFF;
constexpr uint8_t kByteMask = 0xFF;

constexpr int kCpuChannel = 1;
constexpr int kChassisChannel = 2;

// Indexed by mode, so the order here must follow the values of the mode constants.
constexpr uint32_t kSlotOfMode[kFanModeCount] = {kFanSlotStandard, kFanSlotSilent, kFanSlotTurbo,
                                                 kFanSlotManual, kFanSlotFullSpeed};

constexpr FAN_CURVE kFullSpeedCurve = {{0, 100, 100, 100, 100}, {255, 255, 255, 255, 255}};

constexpr FAN_TABLE InitialTable(uint32_t fan_id, uint32_t curve_type, uint8_t fan_off,
                                 uint32_t minimum_duty) {
  FAN_TABLE table{};
  table.fan_id = fan_id;
  table.curve_type = curve_type;
  table.fan_off_supported = fan_off;
  table.curves[kFanSlotFullSpeed] = kFullSpeedCurve;
  table.minimum_duty = minimum_duty;
  return table;
}

// Each B table must directly follow its A table, and A tables need even indices: BuildFanTables
// takes `first + 1`, and FillCurves tells A from B by `index % 2`.
constexpr FAN_TABLE kInitialTables[kFanTableCount] = {
    InitialTable(kFanIdCpu, kFanCurveTwoSlopes, 0, kDefaultMinimumDutyA),
    InitialTable(kFanIdCpu, kFanCurveOneSlope, 0, kDefaultMinimumDutyB),
    InitialTable(kFanIdChassis, kFanCurveTwoSlopes, 0, kDefaultMinimumDutyA),
    InitialTable(kFanIdChassis, kFanCurveOneSlope, 1, kDefaultMinimumDutyB),
};

// The engine's cached buffer of a fan variable, or null when it is missing or short.
uint8_t* CachedFanVariable(const CHAR16* name, UINTN minimum) {
  void* buffer = nullptr;
  UINTN size = 0;
  // The size check is what makes the fixed offsets valid later: the highest "ZFan" offset is 33,
  // and 34 bytes are asked for.
  if (FindVariableByName(name, &kSetupVariableGuid, &buffer, &size) != EFI_SUCCESS ||
      buffer == nullptr || size < minimum) {
    return nullptr;
  }
  return static_cast<uint8_t*>(buffer);
}

// A stored variable of exactly `size` bytes into `data`; false when it is absent or another size.
bool ReadStored(const CHAR16* name, const EFI_GUID& guid, void* data, UINTN size) {
  if (gRuntimeServices == nullptr) return false;
  UINTN read = size;
  // A larger variable fails as too big for the buffer, but a shorter one succeeds and lowers
  // `read`, so the size is compared too. In that case `data` has been partly written.
  return gRuntimeServices->get_variable(name, &guid, nullptr, &read, data) == EFI_SUCCESS &&
         read == size;
}

// What LoadFanTables gathers before it builds anything. `zfan` and `config` borrow the engine's
// buffers and must be non-null before the tables are built; `calibrated` and `have_features` say
// whether the data beside them counts.
struct FAN_INPUTS {
  FAN_CALIBRATE_DATA calibration{};
  bool calibrated = false;
  FAN_CALIBRATE_FLAG flag{};
  uint8_t features[kHwmFeaturesSize] = {};
  bool have_features = false;
  const uint8_t* zfan = nullptr;
  const uint8_t* config = nullptr;
};

// Control 2 means table B and 3 means A. With 0 or 1 the feature byte decides, 1 meaning B;
// without the feature variable the answer is A.
bool UsesTableB(uint8_t control, const FAN_INPUTS& in, UINTN feature) {
  if (control == kControlTableB) return true;
  return (control == kControlFullSpeed || control == kControlAutomatic) && in.have_features &&
         in.features[feature] == 1;
}

// A profile byte past the known modes is taken as full speed: the safe way to run a fan.
uint32_t ModeOf(uint8_t control, uint8_t profile) {
  // Control 0 wins over the profile byte. ApplyFanProfile leaves that byte alone at full speed, so
  // the earlier profile stays stored.
  if (control == kControlFullSpeed || profile >= kFanModeCount) return kFanModeFullSpeed;
  return profile;
}

// The minimum duty of a fan's table in use: the calibration when it is meant for that table.
void SetMinimumDuty(FAN_TABLE* a, FAN_TABLE* b, bool use_b, uint32_t flag, uint8_t percent,
                    bool calibrated) {
  // The table not in use keeps its default from kInitialTables, and a calibration flagged for the
  // other table is ignored.
  if (use_b) {
    b->minimum_duty = calibrated && flag == kFanCalibrationTableB ? FanPercentToPwm(percent)
                                                                  : kDefaultMinimumDutyB;
  } else {
    a->minimum_duty = calibrated && flag == kFanCalibrationTableA ? FanPercentToPwm(percent)
                                                                  : kDefaultMinimumDutyA;
  }
}

// The profile curves of one table from "ZFanConfig" and its manual points from "ZFan".
void FillCurves(FAN_TABLE* table, const FAN_INPUTS& in, uint32_t index, const ZFAN_BYTES& bytes) {
  // Index 2, the chassis A table, reads bytes 18 to 26: five temperatures, then four duties.
  const uint8_t* cfg = in.config + index * kConfigCurveBytes;
  const int ab = index % 2;
  const uint8_t* turbo = in.config + kConfigTurboOffsets[ab];
  const uint8_t* silent = in.config + kConfigSilentOffsets[ab];
  FAN_CURVE& standard = table->curves[kFanSlotStandard];
  for (int i = 0; i < kFanCurvePoints; ++i) {
    standard.temperature[i] = cfg[i];
    // A Turbo offset larger than its point is floored at 0 degrees.
    table->curves[kFanSlotTurbo].temperature[i] = cfg[i] > turbo[i] ? cfg[i] - turbo[i] : 0;
    // Turbo reaches the same duty at a lower temperature, Silent at a higher one: a point at 60
    // degrees with offsets of 10 becomes 50 and 70.
    table->curves[kFanSlotSilent].temperature[i] = cfg[i] + silent[i];
  }
  for (UINTN i = 0; i < kConfigDuties; ++i) standard.duty[i] = cfg[kFanCurvePoints + i];
  // The variable holds no fifth duty; the last point is full duty. The copies below need the
  // standard duties complete.
  standard.duty[kFanCurvePoints - 1] = kMaxPwm;
  std::memcpy(table->curves[kFanSlotTurbo].duty, standard.duty, sizeof(standard.duty));
  std::memcpy(table->curves[kFanSlotSilent].duty, standard.duty, sizeof(standard.duty));

  FAN_CURVE& manual = table->curves[kFanSlotManual];
  // Points 0 and 4 are not stored but come from the table's minimums and the fixed top, so
  // SetMinimumDuty has to run before this.
  manual.temperature[0] = table->minimum_temperature;
  manual.temperature[1] = in.zfan[bytes.x1[ab]];
  manual.temperature[2] = in.zfan[bytes.x2[ab]];
  manual.temperature[3] = in.zfan[bytes.x3];
  manual.temperature[4] = kFanManualTopTemperature;
  manual.duty[0] = table->minimum_duty;
  manual.duty[1] = FanPercentToPwm(in.zfan[bytes.duty1[ab]]);
  manual.duty[2] = FanPercentToPwm(in.zfan[bytes.duty2[ab]]);
  manual.duty[3] = FanPercentToPwm(in.zfan[bytes.duty3]);
  manual.duty[4] = kMaxPwm;
}

// One fan's pair of tables; `first` is its A table.
void BuildFanTables(const FAN_INPUTS& in, uint32_t first, const ZFAN_BYTES& bytes, bool use_b,
                    uint32_t flag, uint8_t calibration) {
  FAN_TABLE* a = &gFanTables[first];
  FAN_TABLE* b = &gFanTables[first + 1];
  const uint32_t mode = ModeOf(in.zfan[bytes.control], in.zfan[bytes.profile]);
  // Both tables get the mode, so that a later switch between them keeps the profile.
  a->mode = b->mode = mode;
  SetMinimumDuty(a, b, use_b, flag, calibration, in.calibrated);
  FillCurves(a, in, first, bytes);
  FillCurves(b, in, first + 1, bytes);
  // Stored points may be out of order or too close together, so the manual curves are clamped once
  // they are filled.
  ClampFanCurvePoints(&a->curves[kFanSlotManual], kFanManualTopTemperature, a->minimum_temperature);
  ClampFanCurvePoints(&b->curves[kFanSlotManual], kFanManualTopTemperature, b->minimum_temperature);
}

SMART_FAN_PROTOCOL* LocateFanController() {
  void* interface = nullptr;
  if (gBootServices == nullptr ||
      gBootServices->locate_protocol(&kSmartFanProtocolGuid, nullptr, &interface) != EFI_SUCCESS) {
    return nullptr;
  }
  return static_cast<SMART_FAN_PROTOCOL*>(interface);
}

// One channel of the fan controller, its registers addressed from channel 1's.
class FanChannel {
 public:
  FanChannel(SMART_FAN_PROTOCOL* fans, int channel) : fans_(fans), channel_(channel) {}

  void Curve(uint8_t reg, uint8_t value) const {
    fans_->write(fans_, kBankCurve, CurveRegister(reg), value);
  }
  uint8_t ReadCurve(uint8_t reg) const {
    uint8_t value = 0;
    fans_->read(fans_, kBankCurve, CurveRegister(reg), &value);
    return value;
  }
  void Break(uint8_t reg, uint8_t value) const {
    // This bank steps by 16: the break temperature is in register 0x10 for channel 1 and 0x20 for
    // channel 2.
    fans_->write(fans_, kBankBreak, static_cast<uint8_t>(reg + (channel_ - 1) * kBreakStride),
                 value);
  }
  void ClearBreakExtras() const {
    Break(kRegBreakUnused2, 0);
    Break(kRegBreakUnused3, 0);
  }
  // The channel takes its new curve: enabled, then the commit bit pulsed.
  void Commit() const {
    SetBits(static_cast<uint8_t>(kRegChannelEnableBase + channel_), kBitOn, 0);
    // The commit register is shared by the channels, so it is not shifted by channel.
    SetBits(kRegCommit, kBitOn, 0);
    SetBits(kRegCommit, 0, kBitOn);
  }

 private:
  // Channel 1 uses the register numbers as listed; channel 2 adds 8, which puts its control
  // register at 0x68.
  uint8_t CurveRegister(uint8_t reg) const {
    return static_cast<uint8_t>(reg + (channel_ - 1) * kCurveStride);
  }
  // Reads before writing so that the register's other bits survive. `reg` is the final number: no
  // channel offset is added here.
  void SetBits(uint8_t reg, uint8_t set, uint8_t clear) const {
    uint8_t value = 0;
    fans_->read(fans_, kBankCurve, reg, &value);
    fans_->write(fans_, kBankCurve, reg, static_cast<uint8_t>((value | set) & ~clear));
  }

  SMART_FAN_PROTOCOL* fans_;
  int channel_;
};

uint8_t Byte(uint32_t value) { return static_cast<uint8_t>(value & kByteMask); }
// Signed differences let a falling curve come out negative, which FanSlope turns into 0; unsigned
// ones would wrap to huge values.
int32_t Signed(uint32_t value) { return static_cast<int32_t>(value); }

void WriteFanFullSpeed(const FanChannel& fan) {
  fan.Curve(kRegControl, kBitOn);
  fan.Curve(kRegStartDuty, kFullDuty);
  fan.Break(kRegSecondSlope, 0);
  fan.ClearBreakExtras();
}

// Uses points 0 to 2: one slope from point 0 to point 1, a second from there to 255 at point 2's
// temperature, whatever duty point 2 holds.
void WriteFanTwoSlope(const FanChannel& fan, const FAN_CURVE& c) {
  const uint8_t s1 = FanSlope(Signed(c.duty[1]) - Signed(c.duty[0]),
                              Signed(c.temperature[1]) - Signed(c.temperature[0]));
  const uint8_t s2 = FanSlope(Signed(kMaxPwm) - Signed(c.duty[1]),
                              Signed(c.temperature[2]) - Signed(c.temperature[1]));
  // Takes the second slope out of use while the other registers change; it is set again just
  // before the commit.
  fan.Break(kRegSecondSlope, 0);
  fan.Curve(kRegControl, kBitOn);
  fan.Curve(kRegStartTemperature, Byte(c.temperature[0]));
  fan.Curve(kRegFullTemperature, Byte(c.temperature[2]));
  fan.Curve(kRegStartDuty, Byte(c.duty[0]));
  fan.Curve(kRegSlope, s1);
  fan.Curve(kRegSlopeHigh, 0);
  fan.Break(kRegBreakTemperature, Byte(c.temperature[1]));
  fan.Break(kRegBreakUnused1, 0);
  // The register takes the change from the first slope, not the second slope itself. Slopes of 2
  // and 5 are coded 16 and 40, so 24 goes in with the top bit set: 0x98.
  fan.Break(kRegSecondSlope, static_cast<uint8_t>(((s2 - s1) & kByteMask) | kBitOn));
  fan.ClearBreakExtras();
  fan.Commit();
}

// Uses points 0 and 1: a straight rise from point 0's duty to 255 at point 1's temperature. From
// duty 105 at 40 degrees to 255 at 70 degrees that is 150 / 30 = 5, coded as 40.
void WriteFanOneSlope(const FanChannel& fan, const FAN_CURVE& c) {
  fan.Curve(kRegControl, kBitOn);
  fan.Curve(kRegStartTemperature, Byte(c.temperature[0]));
  fan.Curve(kRegFullTemperature, Byte(c.temperature[1]));
  fan.Curve(kRegStartDuty, Byte(c.duty[0]));
  fan.Curve(kRegSlope, FanSlope(Signed(kMaxPwm) - Signed(c.duty[0]),
                                Signed(c.temperature[1]) - Signed(c.temperature[0])));
  fan.Curve(kRegSlopeHigh, 0);
  fan.Break(kRegSecondSlope, 0);
  fan.ClearBreakExtras();
  fan.Commit();
}

// Points 1 to 3 of the manual curve: two slopes, or one straight segment when the second would be
// the shallower.
void WriteFanManualCurve(const FanChannel& fan, const FAN_CURVE& c) {
  const uint8_t x1 = Byte(c.temperature[1]), x2 = Byte(c.temperature[2]),
                x3 = Byte(c.temperature[3]);
  const uint8_t y1 = Byte(c.duty[1]), y2 = Byte(c.duty[2]), y3 = Byte(c.duty[3]);
  uint8_t s1 = x2 > x1 ? FanSlope(y2 - y1, x2 - x1) : kMaxSlope;
  const uint8_t s2 = x3 > x2 ? FanSlope(y3 - y2, x3 - x2) : kMaxSlope;
  uint8_t change = 0;
  // With points (40, 50), (60, 150) and (80, 200) the slopes are 5 and 2.5, coded 40 and 20. The
  // second is shallower, so one line from the first point to the third replaces them: 150 / 40 =
  // 3.75, coded 30, and the change stays 0.
  if (s1 > s2 && x3 > x1) {
    s1 = FanSlope(y3 - y1, x3 - x1);
  } else {
    change = static_cast<uint8_t>(s2 - s1);
  }
  fan.Break(kRegSecondSlope, 0);
  fan.Curve(kRegStartTemperature, x1);
  fan.Curve(kRegFullTemperature, x3);
  fan.Curve(kRegStartDuty, y1);
  // Bit 7 is written back as the controller had it; a slope code is at most 127 and fits below it.
  fan.Curve(kRegSlope, static_cast<uint8_t>((fan.ReadCurve(kRegSlope) & kBitOn) | s1));
  fan.Break(kRegBreakTemperature, x2);
  fan.Break(kRegBreakUnused1, 0);
  fan.Break(kRegSecondSlope, static_cast<uint8_t>(change | kBitOn));
  fan.ClearBreakExtras();
  fan.Commit();
}

void ProgramFanChannel(SMART_FAN_PROTOCOL* fans, int channel, const FAN_TABLE& table, uint32_t mode,
                       uint8_t fan_off) {
  const FanChannel fan(fans, channel);
  // `mode` is used as an index before the switch sees it, so the caller must have checked it
  // against kFanModeCount.
  const FAN_CURVE& curve = table.curves[kSlotOfMode[mode]];
  switch (mode) {
    case kFanModeStandard:
    case kFanModeSilent:
    case kFanModeTurbo:
      if (table.curve_type == kFanCurveTwoSlopes) {
        WriteFanTwoSlope(fan, curve);
      } else {
        WriteFanOneSlope(fan, curve);
      }
      break;
    case kFanModeManual:
      // WriteFanManualCurve does not write the control register, so that follows here.
      WriteFanManualCurve(fan, curve);
      // With fan off, the control register holds the temperature below which the fan stops.
      fan.Curve(kRegControl,
                channel == kChassisChannel && fan_off == 1 ? Byte(curve.temperature[1]) : kBitOn);
      break;
    case kFanModeFullSpeed:
      WriteFanFullSpeed(fan);
      break;
  }
}

// The manual curve's points into "ZFan", in percent for the duties.
void StoreManualPoints(uint8_t* zfan, const ZFAN_BYTES& bytes, int ab, const FAN_CURVE& curve,
                       uint32_t minimum_duty) {
  zfan[bytes.x1[ab]] = Byte(curve.temperature[1]);
  zfan[bytes.x2[ab]] = Byte(curve.temperature[2]);
  zfan[bytes.x3] = Byte(std::min(curve.temperature[3], kFanManualTopTemperature));
  // A first duty under the minimum is stored as the minimum: with a minimum of 51, a duty of 30 is
  // stored as 20 %.
  zfan[bytes.duty1[ab]] = Byte(FanPwmToPercent(std::max(curve.duty[1], minimum_duty)));
  zfan[bytes.duty2[ab]] = Byte(FanPwmToPercent(curve.duty[2]));
  // The third duty is treated differently: below the minimum, or above 100 %, it is stored as 100
  // %. With a minimum of 51, a duty of 40 is stored as 100.
  const uint32_t duty3 = FanPwmToPercent(curve.duty[3]);
  zfan[bytes.duty3] =
      Byte(curve.duty[3] >= minimum_duty && duty3 <= kMaxPercent ? duty3 : kMaxPercent);
}

}  // namespace

FAN_TABLE gFanTables[kFanTableCount] = {kInitialTables[0], kInitialTables[1], kInitialTables[2],
                                        kInitialTables[3]};
FAN_TABLE gActiveFanTables[2] = {};
EFI_HANDLE gFanTableHandle = nullptr;
// The array is handed out as the protocol interface, so the two must have the same size.
static_assert(sizeof(gActiveFanTables) == sizeof(FAN_TABLE_PROTOCOL));

FAN_TABLE* ActiveFanTable(uint32_t fan_id) {
  if (fan_id == kFanIdCpu) return &gActiveFanTables[0];
  if (fan_id == kFanIdChassis) return &gActiveFanTables[1];
  return nullptr;
}

// Rounds to nearest: 50 % is 127.5 and becomes 128, which FanPwmToPercent turns back into 50.
// Whole percents from 0 to 100 survive the round trip; PWM values need not, as 1 becomes 0 %.
uint32_t FanPercentToPwm(uint32_t percent) {
  return static_cast<uint32_t>(std::lround(static_cast<float>(percent) * kMaxPwm / kMaxPercent));
}

uint32_t FanPwmToPercent(uint32_t pwm) {
  return static_cast<uint32_t>(std::lround(static_cast<float>(pwm) * kMaxPercent / kMaxPwm));
}

// The slope in PWM units per degree, as a whole part shifted left by 3 with eighths, rounded down,
// in the low bits. A rise of 100 over 30 degrees is 3.33: 3 whole and 333 / 125 = 2 eighths, so
// 26.
uint8_t FanSlope(int32_t dy, int32_t dx) {
  // A step with no width counts as the steepest slope, which also keeps zero out of the division
  // below.
  if (dx <= 0) return kMaxSlope;
  if (dy <= 0) return 0;
  const int32_t whole = dy / dx;
  // The whole part has four bits, so 16 or more per degree saturates at 127.
  if (whole > (kMaxSlope >> kSlopeWholeShift)) return kMaxSlope;
  const int32_t eighths = static_cast<int32_t>(
      (static_cast<int64_t>(dy) * kSlopeThousandths / dx % kSlopeThousandths) / kSlopeEighth);
  return static_cast<uint8_t>((whole << kSlopeWholeShift) | eighths);
}

// Puts the temperatures in order, first raising them from the left, then lowering them from the
// right; the duties stay as they are. With a minimum of 0 and a top of 100, points 1 to 3 at 90,
// 80 and 70 become 60, 65 and 70.
void ClampFanCurvePoints(FAN_CURVE* curve, uint32_t top, uint32_t minimum_temperature) {
  uint32_t* x = curve->temperature;
  x[0] = minimum_temperature;
  for (int i = 1; i < kFanCurvePoints; ++i) {
    // Point 3 ends up at least 10 above the minimum, so the unsigned subtractions below cannot
    // wrap as long as `top` is that high too.
    x[i] = std::max(x[i], minimum_temperature + kFanGap * (i - 1));
  }
  x[4] = std::min(x[4], top);
  x[3] = std::min(x[3], x[4]);
  x[2] = std::min(x[2], x[3] - kFanGap);
  x[1] = std::min(x[1], x[2] - kFanGap);
}

EFI_STATUS LoadFanTables() {
  FAN_INPUTS in;
  in.calibrated = ReadStored(kFanCalibrateDataName, kFanCalibrateDataGuid, &in.calibration,
                             sizeof(in.calibration));
  if (!ReadStored(kFanCalibrateFlagName, kSetupVariableGuid, &in.flag, sizeof(in.flag))) {
    // A variable of the wrong size may have left bytes behind, so the flag is cleared; unlike the
    // calibration it has no validity marker.
    in.flag = {};
  }
  in.have_features =
      ReadStored(kHwmFeaturesName, kSetupVariableGuid, in.features, sizeof(in.features));
  in.zfan = CachedFanVariable(kZFanName, kZFanSize);
  in.config = CachedFanVariable(kZFanConfigName, kZFanConfigSize);
  // Set before the check below, so the count is there even when the tables cannot be built.
  gBoardInfoProviders.fan_count = 2;
  if (in.zfan == nullptr || in.config == nullptr) return EFI_NOT_FOUND;

  const bool cpu_b = UsesTableB(in.zfan[kCpuZFan.control], in, kHwmCpuTypeB);
  const bool chassis_b = UsesTableB(in.zfan[kChassisZFan.control], in, kHwmChassisTypeB);
  std::memcpy(gFanTables, kInitialTables, sizeof(gFanTables));
  gActiveFanTables[0] = {};

  // Neither CPU table is marked two-slope after a load, so ProgramFanChannel gives their profiles
  // one slope until kFanCurveTwoSlopes is set, as ApplyFanProfile does on request.
  gFanTables[kFanTableCpuA].curve_type = kFanCurveNoTypeSwitch;
  gFanTables[kFanTableCpuB].curve_type = kFanCurveNoTypeSwitch;
  BuildFanTables(in, kFanTableCpuA, kCpuZFan, cpu_b, in.flag.cpu,
                 in.calibration.cpu_min_duty_percent);
  // Has to come after the reset from kInitialTables and before the copy into the active table.
  gFanTables[kFanTableChassisB].fan_off_enabled = in.zfan[kZFanChassisFanOff];
  BuildFanTables(in, kFanTableChassisA, kChassisZFan, chassis_b, in.flag.chassis,
                 in.calibration.chassis_min_duty_percent);
  gActiveFanTables[0] = gFanTables[cpu_b ? kFanTableCpuB : kFanTableCpuA];
  gActiveFanTables[1] = gFanTables[chassis_b ? kFanTableChassisB : kFanTableChassisA];

  // One instance for the driver's life: a reload reinstalls it, which tells its consumers.
  if (gFanTableHandle != nullptr && gBootServices->reinstall_protocol_interface(
                                        gFanTableHandle, &kFanTableProtocolGuid, gActiveFanTables,
                                        gActiveFanTables) == EFI_SUCCESS) {
    return EFI_SUCCESS;
  }
  // With a null handle the install below creates a new one, both on the first load and after a
  // failed reinstall.
  gFanTableHandle = nullptr;
  return gBootServices->install_protocol_interface(&gFanTableHandle, &kFanTableProtocolGuid,
                                                   EFI_NATIVE_INTERFACE, gActiveFanTables);
}

// A `use_b` of 0 or 1 overrides `header`. With another value the caller's `header` sets the drive
// mode and the active table is A. `header` has no effect for the CPU fan.
void SelectFanTable(uint32_t fan_id, uint8_t use_b, uint8_t header) {
  if (use_b == 1) header = kHeaderTableB;
  if (use_b == 0) header = kHeaderTableA;
  if (fan_id == kFanIdCpu) {
    gActiveFanTables[0] = gFanTables[use_b == 1 ? kFanTableCpuB : kFanTableCpuA];
  } else if (fan_id == kFanIdChassis) {
    if (header == kHeaderTableA) {
      MmioWrite32(kHeaderModeWord, MmioRead32(kHeaderModeWord) & ~kHeaderModeBit);
    } else if (header == kHeaderTableB) {
      // Table B sets the mode bit in the first word and clears it in the second; table A clears
      // just the first. The other bits of each word are kept.
      MmioWrite32(kHeaderModeWord, MmioRead32(kHeaderModeWord) | kHeaderModeBit);
      MmioWrite32(kHeaderModeSecondWord, MmioRead32(kHeaderModeSecondWord) & ~kHeaderModeBit);
    }
    gActiveFanTables[1] = gFanTables[use_b == 1 ? kFanTableChassisB : kFanTableChassisA];
  }
}

void ApplyFanProfile(uint32_t fan_id, uint32_t mode, const FAN_CURVE* curve, uint32_t table,
                     uint8_t fan_off) {
  // Lookups and checks come before the first write, so a refused request leaves tables, stored
  // bytes and registers unchanged.
  SMART_FAN_PROTOCOL* fans = LocateFanController();
  uint8_t* zfan = CachedFanVariable(kZFanName, kZFanSize);
  FAN_TABLE* active = ActiveFanTable(fan_id);
  if (fans == nullptr || zfan == nullptr || active == nullptr || mode >= kFanModeCount ||
      table > kFanUseTableATwoSlopes || (mode == kFanModeManual && curve == nullptr)) {
    return;
  }
  const bool cpu = fan_id == kFanIdCpu;
  if (table == kFanUseTableATwoSlopes) {
    if (!cpu) return;
    table = kFanUseTableA;
    // Stays in force for later calls with plain table A, until the next load resets the curve
    // type.
    gFanTables[kFanTableCpuA].curve_type = kFanCurveTwoSlopes;
  }
  const ZFAN_BYTES& bytes = cpu ? kCpuZFan : kChassisZFan;
  const int ab = table == kFanUseTableB ? 1 : 0;
  FAN_TABLE& chosen = gFanTables[(cpu ? kFanTableCpuA : kFanTableChassisA) + ab];
  // Names the table in the control byte, so that the next load picks the same one without asking
  // the feature byte.
  if (mode != kFanModeFullSpeed) zfan[bytes.control] = ab ? kControlTableB : kControlTableA;
  active->mode = mode;
  uint8_t channel_fan_off = 0;
  if (mode == kFanModeManual) {
    // Both the full table and its active copy need the new curve: the controller is programmed
    // from `chosen`, while the protocol shows `active`.
    chosen.curves[kFanSlotManual] = *curve;
    active->curves[kFanSlotManual] = *curve;
    zfan[bytes.profile] = kFanModeManual;
    StoreManualPoints(zfan, bytes, ab, *curve, active->minimum_duty);
    if (!cpu && ab == 1) {
      zfan[kZFanChassisFanOff] = fan_off;
      active->fan_off_enabled = fan_off;
    }
  } else if (mode == kFanModeFullSpeed) {
    // Control 0 no longer tells which table was used, so after a reload the feature byte decides
    // that.
    zfan[bytes.control] = kControlFullSpeed;
  } else {
    zfan[bytes.profile] = static_cast<uint8_t>(mode);
  }
  // Fan off reaches the controller for the chassis fan on table B; otherwise 0 is passed on.
  if (!cpu && ab == 1) channel_fan_off = fan_off;
  ProgramFanChannel(fans, cpu ? kCpuChannel : kChassisChannel, chosen, mode, channel_fan_off);
}
