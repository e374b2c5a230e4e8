#include "reference-board/forms/form_helpers.h"

#include "reference-board/forms/board_form_ids.h"

namespace {

constexpr uint16_t kUserAccess = 1;
// The value a list template's condition compares with; each copy compares with its index.
constexpr uint16_t kListTemplateValue = 0xFFFF;
constexpr EFI_DEFAULT_ID kStandardDefault = 0;

uint8_t OptionType(uint8_t size_flags) {
  switch (size_flags & EFI_IFR_NUMERIC_SIZE) {
    case EFI_IFR_NUMERIC_SIZE_2:
      return EFI_IFR_TYPE_NUM_SIZE_16;
    case EFI_IFR_NUMERIC_SIZE_4:
      return EFI_IFR_TYPE_NUM_SIZE_32;
    case EFI_IFR_NUMERIC_SIZE_8:
      return EFI_IFR_TYPE_NUM_SIZE_64;
    default:
      return EFI_IFR_TYPE_NUM_SIZE_8;
  }
}

}  // namespace

void OneOfSetting(IfrPackageBuilder& forms, const IFR_QUESTION& question,
                  std::initializer_list<BOARD_OPTION> options, uint64_t default_value,
                  uint8_t size_flags) {
  forms.OneOf(question, size_flags);
  for (const BOARD_OPTION& option : options) {
    const uint8_t flags = option.value == default_value ? EFI_IFR_OPTION_DEFAULT : 0;
    forms.Option(option.text, flags, OptionType(size_flags), option.value);
  }
  forms.End();
}

void CheckboxSetting(IfrPackageBuilder& forms, const IFR_QUESTION& question, bool on) {
  forms.Checkbox(question, on ? EFI_IFR_CHECKBOX_DEFAULT : 0).End();
}

IfrPackageBuilder& OpenNumericSetting(IfrPackageBuilder& forms, const IFR_QUESTION& question,
                                      uint8_t size_flags, const IFR_NUMERIC_LIMITS& limits,
                                      uint64_t default_value) {
  return forms.Numeric(question, size_flags, limits)
      .Default(kStandardDefault, OptionType(size_flags), default_value);
}

IfrPackageBuilder& GrayOutForUser(IfrPackageBuilder& forms) {
  return forms.GrayOutIf().EqIdVal(kSystemAccessQuestion, kUserAccess);
}

void CarrierQuestion(IfrPackageBuilder& forms, EFI_QUESTION_ID id, EFI_VARSTORE_ID store,
                     EFI_STRING_ID prompt) {
  forms.SuppressIf().Op(EFI_IFR_TRUE_OP);
  forms
      .Numeric({.prompt = prompt, .help = prompt, .id = id, .var_store_id = store},
               EFI_IFR_NUMERIC_SIZE_2, {.minimum = 0, .maximum = 0xFFFF, .step = 1})
      .End();
  forms.End();
}

IfrPackageBuilder& OpenListTemplate(IfrPackageBuilder& forms, EFI_QUESTION_ID list) {
  return forms.SuppressIf().EqIdVal(list, kListTemplateValue);
}

void ActionRow(IfrPackageBuilder& forms, EFI_QUESTION_ID carrier, uint16_t action,
               EFI_FORM_ID own_form, EFI_STRING_ID prompt, EFI_STRING_ID help) {
  forms.SuppressIf().EqIdVal(carrier, action);
  forms.Ref({.prompt = prompt, .help = help}, own_form);
  forms.End();
}
