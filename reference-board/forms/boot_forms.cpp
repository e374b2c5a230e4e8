// Boot: how the machine starts (time-out, logo, fast boot, boot menu), how setup opens and
// looks, the order of the boot and driver options, and the Secure Boot page under it.
#include <cstddef>

#include "reference-board/board_string_tokens.h"
#include "reference-board/forms/board_choices.h"
#include "reference-board/forms/board_form_ids.h"
#include "reference-board/forms/board_pages.h"
#include "reference-board/forms/board_variables.h"
#include "reference-board/forms/form_helpers.h"

namespace {

constexpr IFR_NUMERIC_LIMITS kTimeoutLimits = {.minimum = 0, .maximum = 0xFFFF, .step = 1};
constexpr uint16_t kDefaultTimeoutSeconds = 5;
// The quiet-boot byte of the password record, after its two password fields.
constexpr uint16_t kQuietBootOffset = 80;
constexpr uint8_t kQuietBootOn = 1;
constexpr uint8_t kQuietBootOff = 0;
// Order one-ofs are templates of one 16-bit option: setup lists the options in its place.
constexpr uint16_t kOrderTemplateValue = 0;

IFR_QUESTION Setting(EFI_STRING_ID prompt, EFI_STRING_ID help, EFI_QUESTION_ID id,
                     uint16_t offset) {
  return {.prompt = prompt,
          .help = help,
          .id = id,
          .var_store_id = kSetupStore,
          .var_store_info = offset};
}

void AddStartUp(IfrPackageBuilder& forms, const BOARD_SETUP& defaults) {
  forms.Subtitle(kBsBootSubtitle);
  CheckboxSetting(
      forms,
      Setting(kBsFastBoot, kBsFastBootHelp, kFastBootQuestion, offsetof(BOARD_SETUP, fast_boot)),
      defaults.fast_boot == kOn);
  OneOfSetting(forms,
               {.prompt = kBsBootLogo,
                .help = kBsBootLogoHelp,
                .id = kBootLogoQuestion,
                .var_store_id = kPasswordStore,
                .var_store_info = kQuietBootOffset},
               {{kBsEnabled, kQuietBootOn}, {kBsDisabled, kQuietBootOff}}, kQuietBootOff);
  OpenNumericSetting(forms,
                     {.prompt = kBsBootTimeout,
                      .help = kBsBootTimeoutHelp,
                      .id = kTimeoutQuestion,
                      .var_store_id = kTimeoutStore},
                     EFI_IFR_NUMERIC_SIZE_2 | EFI_IFR_DISPLAY_UINT_DEC, kTimeoutLimits,
                     kDefaultTimeoutSeconds)
      .End();
  OneOfSetting(forms,
               Setting(kBsBootMenu, kBsBootMenuHelp, kBootMenuQuestion,
                       offsetof(BOARD_SETUP, boot_menu_disabled)),
               {{kBsEnabled, kBootMenuOn}, {kBsDisabled, kBootMenuOff}},
               defaults.boot_menu_disabled);
}

void AddSetupInterface(IfrPackageBuilder& forms, const BOARD_SETUP& defaults) {
  forms.Subtitle(kBsSetupSubtitle);
  OneOfSetting(forms,
               Setting(kBsSetupMode, kBsSetupModeHelp, kSetupModeQuestion,
                       offsetof(BOARD_SETUP, start_in_qx)),
               {{kBsQxMode, kStartInQx}, {kBsAdvancedMode, kStartInAdvanced}},
               defaults.start_in_qx);
  OneOfSetting(forms,
               Setting(kBsPageAnimations, kBsPageAnimationsHelp, kAnimationsQuestion,
                       offsetof(BOARD_SETUP, tab_slides_off)),
               {{kBsEnabled, kSlidesOn}, {kBsDisabled, kSlidesOff}}, defaults.tab_slides_off);
  OneOfSetting(forms,
               Setting(kBsBrandImage, kBsBrandImageHelp, kBrandImageQuestion,
                       offsetof(BOARD_SETUP, brand_image_off)),
               {{kBsShown, kOff}, {kBsHidden, kOn}}, defaults.brand_image_off);
  OneOfSetting(forms,
               Setting(kBsPortLines, kBsPortLinesHelp, kPortLinesQuestion,
                       offsetof(BOARD_SETUP, port_lines_hidden)),
               {{kBsShown, kOff}, {kBsHidden, kOn}}, defaults.port_lines_hidden);
}

void AddOrderTemplate(IfrPackageBuilder& forms, EFI_QUESTION_ID list, EFI_QUESTION_ID id,
                      EFI_VARSTORE_ID order, EFI_STRING_ID prompt, EFI_STRING_ID help) {
  OpenListTemplate(forms, list);
  forms
      .OneOf({.prompt = prompt, .help = help, .id = id, .var_store_id = order},
             EFI_IFR_NUMERIC_SIZE_2)
      .Option(prompt, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_16, kOrderTemplateValue)
      .End();
  forms.End();
}

void AddPriorities(IfrPackageBuilder& forms, const BOARD_SETUP& defaults) {
  forms.Subtitle(kBsBootPrioritySubtitle);
  CarrierQuestion(forms, kBootListQuestion, kBootListStore, kBsListEntries);
  AddOrderTemplate(forms, kBootListQuestion, kBootOrderQuestion, kBootOrderStore,
                   kBsBootOptionNumber, kBsBootOptionNumberHelp);
  forms.OrderedList(Setting(kBsDeviceClassOrder, kBsDeviceClassOrderHelp, kDeviceClassOrderQuestion,
                            offsetof(BOARD_SETUP, device_class_order)),
                    kDeviceClasses);
  forms.Option(kBsHardDrive, 0, EFI_IFR_TYPE_NUM_SIZE_8, kClassHardDrive)
      .Option(kBsOpticalDrive, 0, EFI_IFR_TYPE_NUM_SIZE_8, kClassOptical)
      .Option(kBsUsbDevice, 0, EFI_IFR_TYPE_NUM_SIZE_8, kClassUsb)
      .Option(kBsNetwork, 0, EFI_IFR_TYPE_NUM_SIZE_8, kClassNetwork)
      .DefaultBuffer(0, defaults.device_class_order)
      .End();
  forms.Subtitle(kBsDriverPrioritySubtitle);
  CarrierQuestion(forms, kDriverListQuestion, kDriverListStore, kBsListEntries);
  AddOrderTemplate(forms, kDriverListQuestion, kDriverOrderQuestion, kDriverOrderStore,
                   kBsDriverOptionNumber, kBsDriverOptionNumberHelp);
}

void AddSecureBootForm(IfrPackageBuilder& forms, const BOARD_SETUP& defaults) {
  forms.Form(kSecureBootForm, kBsSecureBoot);
  forms.Text(kBsSecureBootState, kBsSecureBootStateHelp, kBsNotActive);
  GrayOutForUser(forms);
  OneOfSetting(forms,
               Setting(kBsOsType, kBsOsTypeHelp, kOsTypeQuestion, offsetof(BOARD_SETUP, os_type)),
               {{kBsUefiOs, kOsUefi}, {kBsOtherOs, kOsOther}}, defaults.os_type);
  forms.SuppressIf().EqIdVal(kOsTypeQuestion, kOsOther);
  OneOfSetting(forms,
               Setting(kBsSecureBootMode, kBsSecureBootModeHelp, kSecureBootModeQuestion,
                       offsetof(BOARD_SETUP, secure_boot_mode)),
               {{kBsStandard, kSecureBootStandard}, {kBsCustom, kSecureBootCustom}},
               defaults.secure_boot_mode);
  forms.End();
  forms.End();
  forms.End();
}

}  // namespace

void AddBootForms(IfrPackageBuilder& forms) {
  const BOARD_SETUP defaults = DefaultBoardSetup();
  forms.Form(kBootForm, kBsBootTitle);
  AddStartUp(forms, defaults);
  AddSetupInterface(forms, defaults);
  AddPriorities(forms, defaults);
  forms.Ref({.prompt = kBsSecureBoot, .help = kBsSecureBootHelp}, kSecureBootForm);
  forms.End();
  AddSecureBootForm(forms, defaults);
}
