// Monitor: the temperatures and the two fans. The fan rows are interactive and refreshed, so the
// board's forms driver hears every change and the rows follow what the fan tool sets. Each
// temperature is a text whose second text the driver rewrites from its sensor: a hidden action
// behind the text, which setup calls back every second, asks for the new reading and redraws
// the text above it.
#include <cstddef>

#include "reference-board/board_string_tokens.h"
#include "reference-board/forms/board_choices.h"
#include "reference-board/forms/board_form_ids.h"
#include "reference-board/forms/board_pages.h"
#include "reference-board/forms/board_variables.h"
#include "reference-board/forms/form_helpers.h"

namespace {

constexpr uint8_t kFanRefreshSeconds = 1;
// Setup calls back every second an action whose suppress-if first compares a question with this.
constexpr uint16_t kTimedActionTestValue = 11;

IFR_QUESTION FanSetting(EFI_STRING_ID prompt, EFI_STRING_ID help, EFI_QUESTION_ID id,
                        uint16_t offset) {
  return {.prompt = prompt,
          .help = help,
          .id = id,
          .var_store_id = kFanStore,
          .var_store_info = offset,
          .flags = EFI_IFR_FLAG_CALLBACK};
}

void AddFanRow(IfrPackageBuilder& forms, const IFR_QUESTION& question,
               std::initializer_list<BOARD_OPTION> options, uint8_t default_value) {
  forms.OneOf(question, EFI_IFR_NUMERIC_SIZE_1);
  for (const BOARD_OPTION& option : options) {
    forms.Option(option.text, option.value == default_value ? EFI_IFR_OPTION_DEFAULT : 0,
                 EFI_IFR_TYPE_NUM_SIZE_8, option.value);
  }
  forms.Refresh(kFanRefreshSeconds).End();
}

// A text row with the reading of `value`, and behind it its refresher: an action suppressed for
// good whose suppress-if opens with the refresh test, so that setup calls it back on a timer.
void AddReadingRow(IfrPackageBuilder& forms, EFI_STRING_ID prompt, EFI_STRING_ID value,
                   EFI_QUESTION_ID refresher) {
  forms.Text(prompt, kBsTemperatureHelp, value);
  forms.SuppressIf()
      .EqIdVal(refresher, kTimedActionTestValue)
      .Op(EFI_IFR_TRUE_OP)
      .Op(EFI_IFR_OR_OP);
  forms
      .Action({.prompt = prompt,
               .help = kBsTemperatureHelp,
               .id = refresher,
               .flags = EFI_IFR_FLAG_CALLBACK})
      .End();
  forms.End();
}

}  // namespace

void AddMonitorForm(IfrPackageBuilder& forms) {
  const BOARD_FAN_SETTINGS defaults = DefaultFanSettings();
  forms.Form(kMonitorForm, kBsMonitorTitle);
  forms.Subtitle(kBsTemperatureSubtitle);
  AddReadingRow(forms, kBsCpuTemperature, kBsCpuTemperatureValue, kCpuTemperatureReading);
  AddReadingRow(forms, kBsBoardTemperature, kBsBoardTemperatureValue, kBoardTemperatureReading);
  forms.Subtitle(kBsFanSubtitle);
  const std::initializer_list<BOARD_OPTION> profiles = {{kBsFanStandard, kFanProfileStandard},
                                                        {kBsFanSilent, kFanProfileSilent},
                                                        {kBsFanTurbo, kFanProfileTurbo},
                                                        {kBsManual, kFanProfileManual}};
  const std::initializer_list<BOARD_OPTION> limits = {
      {kBsIgnore, kFanLimitIgnore}, {kBsRpm200, kFanLimit200}, {kBsRpm300, kFanLimit300},
      {kBsRpm400, kFanLimit400},    {kBsRpm500, kFanLimit500}, {kBsRpm600, kFanLimit600}};
  AddFanRow(forms,
            FanSetting(kBsCpuFanProfile, kBsCpuFanProfileHelp, kCpuFanProfileQuestion,
                       offsetof(BOARD_FAN_SETTINGS, cpu_profile)),
            profiles, defaults.cpu_profile);
  AddFanRow(forms,
            FanSetting(kBsCpuFanLowLimit, kBsCpuFanLowLimitHelp, kCpuFanLimitQuestion,
                       offsetof(BOARD_FAN_SETTINGS, cpu_low_limit)),
            limits, defaults.cpu_low_limit);
  AddFanRow(forms,
            FanSetting(kBsChassisFanProfile, kBsChassisFanProfileHelp, kChassisFanProfileQuestion,
                       offsetof(BOARD_FAN_SETTINGS, chassis_profile)),
            profiles, defaults.chassis_profile);
  AddFanRow(forms,
            FanSetting(kBsChassisFanLowLimit, kBsChassisFanLowLimitHelp, kChassisFanLimitQuestion,
                       offsetof(BOARD_FAN_SETTINGS, chassis_low_limit)),
            limits, defaults.chassis_low_limit);
  forms.End();
}
