// Tuning: the tuning profile, the clocks and ratios, the rail voltages, and the DRAM Timing
// Control page under it. Only an administrator may change them; every change takes effect at
// the next start.
#include <cstddef>

#include "reference-board/board_string_tokens.h"
#include "reference-board/forms/board_choices.h"
#include "reference-board/forms/board_form_ids.h"
#include "reference-board/forms/board_pages.h"
#include "reference-board/forms/board_variables.h"
#include "reference-board/forms/form_helpers.h"

namespace {

constexpr uint8_t kReset = EFI_IFR_FLAG_RESET_REQUIRED;
constexpr uint8_t kDecimal = EFI_IFR_DISPLAY_UINT_DEC;
constexpr IFR_NUMERIC_LIMITS kBclkLimits = {.minimum = 80, .maximum = 200, .step = 1};
constexpr uint16_t kBclkNeedingManual = 120;
constexpr IFR_NUMERIC_LIMITS kRatioLimits = {.minimum = 0, .maximum = 80, .step = 1};
constexpr uint8_t kAutomaticRatio = 0;
constexpr uint8_t kVoltageMinCharacters = 0;
// The last character of a voltage's text stays its terminator: the text is read as one, and the
// first rail's last character holds a byte that POST reads on its own ("Setup" byte 40).
constexpr uint8_t kVoltageTypedCharacters = kVoltageCharacters - 1;
// The reset button at the page's foot loads the standard defaults of its settings.
constexpr EFI_DEFAULT_ID kStandardDefaults = EFI_HII_DEFAULT_CLASS_STANDARD;

struct RAIL {
  EFI_STRING_ID prompt;
  EFI_STRING_ID help;
};

// In the order of BOARD_SETUP::rails.
constexpr RAIL kRails[kVoltageRails] = {
    {kBsCpuCoreVoltage, kBsCpuCoreVoltageHelp},
    {kBsSystemAgentVoltage, kBsSystemAgentVoltageHelp},
    {kBsDramVoltage, kBsDramVoltageHelp},
    {kBsChipsetVoltage, kBsChipsetVoltageHelp},
    {kBsCpuIoVoltage, kBsCpuIoVoltageHelp},
    {kBsCpuStandbyVoltage, kBsCpuStandbyVoltageHelp},
    {kBsDramVppVoltage, kBsDramVppVoltageHelp},
    {kBsCpuGraphicsVoltage, kBsCpuGraphicsVoltageHelp},
    {kBsDramTerminationVoltage, kBsDramTerminationHelp},
};

struct TIMING {
  EFI_STRING_ID prompt;
  EFI_STRING_ID help;
  EFI_QUESTION_ID id;
  uint16_t offset;
  uint8_t size;
  IFR_NUMERIC_LIMITS limits;
};

constexpr uint8_t kAutoTiming = 0;
constexpr TIMING kPrimaryTimings[] = {
    {kBsCasLatency,
     kBsCasLatencyHelp,
     kCasLatencyQuestion,
     offsetof(BOARD_SETUP, cas_latency),
     EFI_IFR_NUMERIC_SIZE_1,
     {0, 40, 1}},
    {kBsRasToCasDelay,
     kBsRasToCasDelayHelp,
     kRasToCasQuestion,
     offsetof(BOARD_SETUP, ras_to_cas_delay),
     EFI_IFR_NUMERIC_SIZE_1,
     {0, 40, 1}},
    {kBsRasPrecharge,
     kBsRasPrechargeHelp,
     kRasPrechargeQuestion,
     offsetof(BOARD_SETUP, ras_precharge),
     EFI_IFR_NUMERIC_SIZE_1,
     {0, 40, 1}},
    {kBsRasActiveTime,
     kBsRasActiveTimeHelp,
     kRasActiveQuestion,
     offsetof(BOARD_SETUP, ras_active_time),
     EFI_IFR_NUMERIC_SIZE_1,
     {0, 127, 1}},
};
constexpr TIMING kSecondaryTimings[] = {
    {kBsRefreshCycleTime,
     kBsRefreshCycleTimeHelp,
     kRefreshCycleQuestion,
     offsetof(BOARD_SETUP, refresh_cycle_time),
     EFI_IFR_NUMERIC_SIZE_2,
     {0, 1023, 1}},
    {kBsWriteRecoveryTime,
     kBsWriteRecoveryTimeHelp,
     kWriteRecoveryQuestion,
     offsetof(BOARD_SETUP, write_recovery_time),
     EFI_IFR_NUMERIC_SIZE_1,
     {0, 30, 1}},
    {kBsFourActivateWindow,
     kBsFourActivateWindowHelp,
     kFourActivateQuestion,
     offsetof(BOARD_SETUP, four_activate_window),
     EFI_IFR_NUMERIC_SIZE_1,
     {0, 63, 1}},
};

IFR_QUESTION Setting(EFI_STRING_ID prompt, EFI_STRING_ID help, EFI_QUESTION_ID id,
                     uint16_t offset) {
  return {.prompt = prompt,
          .help = help,
          .id = id,
          .var_store_id = kSetupStore,
          .var_store_info = offset,
          .flags = kReset};
}

void AddClocks(IfrPackageBuilder& forms, const BOARD_SETUP& defaults) {
  OneOfSetting(forms,
               Setting(kBsTuningProfile, kBsTuningProfileHelp, kTuningProfileQuestion,
                       offsetof(BOARD_SETUP, tuning_profile)),
               {{kBsAuto, kTuningAuto},
                {kBsManual, kTuningManual},
                {kBsMemoryProfile, kTuningMemoryProfile}},
               defaults.tuning_profile);
  // The base clock may go high only under the Manual profile: a save is refused otherwise.
  OpenNumericSetting(forms,
                     Setting(kBsBclkFrequency, kBsBclkFrequencyHelp, kBclkQuestion,
                             offsetof(BOARD_SETUP, bclk_mhz)),
                     EFI_IFR_NUMERIC_SIZE_2 | kDecimal, kBclkLimits, defaults.bclk_mhz)
      .NoSubmitIf(kBsBclkNeedsManual)
      .QuestionRef1(kBclkQuestion)
      .Uint16(kBclkNeedingManual)
      .Op(EFI_IFR_GREATER_THAN_OP)
      .EqIdVal(kTuningProfileQuestion, kTuningManual)
      .Op(EFI_IFR_NOT_OP)
      .Op(EFI_IFR_AND_OP)
      .End()
      .End();
  // The ratios are the processor's own under the Auto profile.
  forms.SuppressIf().EqIdVal(kTuningProfileQuestion, kTuningAuto);
  OpenNumericSetting(forms,
                     Setting(kBsCpuCoreRatio, kBsCpuCoreRatioHelp, kCpuRatioQuestion,
                             offsetof(BOARD_SETUP, cpu_core_ratio)),
                     EFI_IFR_NUMERIC_SIZE_1 | kDecimal, kRatioLimits, defaults.cpu_core_ratio)
      .End();
  OpenNumericSetting(forms,
                     Setting(kBsMinCacheRatio, kBsMinCacheRatioHelp, kMinCacheRatioQuestion,
                             offsetof(BOARD_SETUP, min_cache_ratio)),
                     EFI_IFR_NUMERIC_SIZE_1 | kDecimal, kRatioLimits, defaults.min_cache_ratio)
      .End();
  OpenNumericSetting(forms,
                     Setting(kBsMaxCacheRatio, kBsMaxCacheRatioHelp, kMaxCacheRatioQuestion,
                             offsetof(BOARD_SETUP, max_cache_ratio)),
                     EFI_IFR_NUMERIC_SIZE_1 | kDecimal, kRatioLimits, defaults.max_cache_ratio)
      .InconsistentIf(kBsCacheRatiosInconsistent)
      .QuestionRef1(kMaxCacheRatioQuestion)
      .Uint8(kAutomaticRatio)
      .Op(EFI_IFR_NOT_EQUAL_OP)
      .QuestionRef1(kMaxCacheRatioQuestion)
      .QuestionRef1(kMinCacheRatioQuestion)
      .Op(EFI_IFR_LESS_THAN_OP)
      .Op(EFI_IFR_AND_OP)
      .End()
      .End();
  forms.End();
  OneOfSetting(forms,
               Setting(kBsMemoryFrequency, kBsMemoryFrequencyHelp, kMemoryFrequencyQuestion,
                       offsetof(BOARD_SETUP, memory_frequency)),
               {{kBsAuto, kChoiceAuto},
                {kBsDdr2133, kMemory2133},
                {kBsDdr2400, kMemory2400},
                {kBsDdr2666, kMemory2666},
                {kBsDdr3200, kMemory3200}},
               defaults.memory_frequency);
}

void AddRails(IfrPackageBuilder& forms) {
  forms.Subtitle(kBsVoltageSubtitle);
  for (size_t rail = 0; rail < kVoltageRails; ++rail) {
    const uint16_t offset =
        static_cast<uint16_t>(offsetof(BOARD_SETUP, rails) + rail * sizeof(VOLTAGE_TEXT));
    const auto id = static_cast<EFI_QUESTION_ID>(kFirstRailQuestion + rail);
    forms
        .String(Setting(kRails[rail].prompt, kRails[rail].help, id, offset), kVoltageMinCharacters,
                kVoltageTypedCharacters)
        .End();
  }
}

void AddTimings(IfrPackageBuilder& forms, const TIMING* timings, size_t count) {
  for (size_t index = 0; index < count; ++index) {
    const TIMING& timing = timings[index];
    OpenNumericSetting(forms, Setting(timing.prompt, timing.help, timing.id, timing.offset),
                       timing.size | kDecimal, timing.limits, kAutoTiming)
        .End();
  }
}

void AddDramTimingForm(IfrPackageBuilder& forms, const BOARD_SETUP& defaults) {
  forms.Form(kDramTimingForm, kBsDramTimingControl);
  GrayOutForUser(forms);
  forms.Subtitle(kBsTimingSubtitle);
  AddTimings(forms, kPrimaryTimings, sizeof(kPrimaryTimings) / sizeof(kPrimaryTimings[0]));
  OneOfSetting(
      forms,
      Setting(kBsCommandRate, kBsCommandRateHelp, kCommandRateQuestion,
              offsetof(BOARD_SETUP, command_rate)),
      {{kBsAuto, kCommandRateAuto}, {kBsOneClock, kCommandRate1N}, {kBsTwoClocks, kCommandRate2N}},
      defaults.command_rate);
  forms.Subtitle(kBsSecondaryTimingSubtitle);
  AddTimings(forms, kSecondaryTimings, sizeof(kSecondaryTimings) / sizeof(kSecondaryTimings[0]));
  forms.End();
  forms.End();
}

}  // namespace

void AddTuningForms(IfrPackageBuilder& forms) {
  const BOARD_SETUP defaults = DefaultBoardSetup();
  forms.Form(kTuningForm, kBsTuningTitle);
  GrayOutForUser(forms);
  forms.Subtitle(kBsCpuTuningSubtitle);
  AddClocks(forms, defaults);
  AddRails(forms);
  forms.Ref({.prompt = kBsDramTimingControl, .help = kBsDramTimingControlHelp}, kDramTimingForm);
  forms.ResetButton(kBsLoadStandardDefaults, kBsLoadStandardDefaultsHelp, kStandardDefaults);
  forms.End();
  forms.End();
  AddDramTimingForm(forms, defaults);
}
