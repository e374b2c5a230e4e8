// Advanced: the processor and the onboard devices, the drives' passwords, the drivers' health,
// the security device, and the pages of every other driver's forms, which setup lists here.
#include <cstddef>

#include "reference-board/board_string_tokens.h"
#include "reference-board/forms/board_choices.h"
#include "reference-board/forms/board_form_ids.h"
#include "reference-board/forms/board_pages.h"
#include "reference-board/forms/board_variables.h"
#include "reference-board/forms/form_helpers.h"

namespace {

// Counting from 0x2E8 in steps of 8 reaches 0x2F8 after two steps and the maximum, 0x3F8, after
// 34.
constexpr IFR_NUMERIC_LIMITS kSerialAddressLimits = {.minimum = 0x2E8, .maximum = 0x3F8, .step = 8};
// A drive's two passwords in the drive-security state, after its eight 16-bit status fields: the
// user password, then the master password, 32 characters each.
constexpr uint16_t kDrivePasswordCharacters = 32;
constexpr uint16_t kNoDrivePasswordMinimum = 0;
// Eight status fields of two bytes take 16 bytes. The user password's 32 two-byte characters take
// 64 more, which puts the master password at 80. Both offsets must follow the layout of the
// drive-security state.
constexpr uint16_t kDriveUserPasswordOffset = 16;
constexpr uint16_t kDriveMasterPasswordOffset =
    kDriveUserPasswordOffset + kDrivePasswordCharacters * sizeof(char16_t);

// Builds the header of a question kept in the board's setup variable. The offset is the field's
// place in BOARD_SETUP, so passing offsetof keeps form and structure in step when fields move.
// Unless a caller passes other flags, changing the setting asks for a reset.
IFR_QUESTION Setting(EFI_STRING_ID prompt, EFI_STRING_ID help, EFI_QUESTION_ID id, uint16_t offset,
                     uint8_t flags = EFI_IFR_FLAG_RESET_REQUIRED) {
  return {.prompt = prompt,
          .help = help,
          .id = id,
          .var_store_id = kSetupStore,
          .var_store_info = offset,
          .flags = flags};
}

void AddCpuConfigurationForm(IfrPackageBuilder& forms, const BOARD_SETUP& defaults) {
  forms.Form(kCpuConfigurationForm, kBsCpuConfiguration);
  // Opens a scope around all three settings of this page. The first End below closes it and the
  // second closes the form.
  GrayOutForUser(forms);
  CheckboxSetting(forms,
                  Setting(kBsCpuVirtualization, kBsCpuVirtualizationHelp, kVirtualizationQuestion,
                          offsetof(BOARD_SETUP, cpu_virtualization)),
                  defaults.cpu_virtualization == kOn);
  CheckboxSetting(forms,
                  Setting(kBsMultithreading, kBsMultithreadingHelp, kMultithreadingQuestion,
                          offsetof(BOARD_SETUP, multithreading)),
                  defaults.multithreading == kOn);
  // The stored value is the number of cores, except that 0 stands for all of them. The default
  // must equal one of the values listed.
  OneOfSetting(forms,
               Setting(kBsActiveCores, kBsActiveCoresHelp, kActiveCoresQuestion,
                       offsetof(BOARD_SETUP, active_cores)),
               {{kBsAllCores, kAllCores},
                {kBsOneCore, kOneCore},
                {kBsTwoCores, kTwoCores},
                {kBsFourCores, kFourCores}},
               defaults.active_cores);
  forms.End();
  forms.End();
}

void AddOnboardDevicesForm(IfrPackageBuilder& forms, const BOARD_SETUP& defaults) {
  forms.Form(kOnboardDevicesForm, kBsOnboardDevices);
  // Stands before the gray-out that depends on it, so a port that is off can still be turned on
  // again.
  CheckboxSetting(forms,
                  Setting(kBsSerialPort, kBsSerialPortHelp, kSerialPortQuestion,
                          offsetof(BOARD_SETUP, serial_port)),
                  defaults.serial_port == kOn);
  // The address means nothing while the port is off.
  forms.GrayOutIf().EqIdVal(kSerialPortQuestion, kOff);
  // The address is a two-byte value shown in hexadecimal. The helper leaves the numeric question
  // open, so the chained End closes the question and the next one closes the gray-out.
  OpenNumericSetting(forms,
                     Setting(kBsSerialPortAddress, kBsSerialPortAddressHelp, kSerialAddressQuestion,
                             offsetof(BOARD_SETUP, serial_port_address)),
                     EFI_IFR_NUMERIC_SIZE_2 | EFI_IFR_DISPLAY_UINT_HEX, kSerialAddressLimits,
                     defaults.serial_port_address)
      .End();
  forms.End();
  // The gray-out has ended by now, so audio and network stay editable whatever the serial port's
  // state.
  CheckboxSetting(forms,
                  Setting(kBsOnboardAudio, kBsOnboardAudioHelp, kAudioQuestion,
                          offsetof(BOARD_SETUP, onboard_audio)),
                  defaults.onboard_audio == kOn);
  CheckboxSetting(forms,
                  Setting(kBsNetworkController, kBsNetworkControllerHelp, kNetworkQuestion,
                          offsetof(BOARD_SETUP, network_controller)),
                  defaults.network_controller == kOn);
  forms.End();
}

// One row per drive that supports a password; setup fills the rows in. A row leads to the
// drive's passwords, which setup reads into the drive-security state when the row is chosen.
void AddDriveSecurityForm(IfrPackageBuilder& forms) {
  forms.Form(kDriveSecurityForm, kBsDriveSecurity);
  forms.Subtitle(kBsDrivesSubtitle);
  // The carrier question and the list template below must name the same question id, since that is
  // what joins the list's data to the row that shows it.
  CarrierQuestion(forms, kDriveListQuestion, kDriveSecurityStore, kBsListEntries);
  OpenListTemplate(forms, kDriveListQuestion);
  // The model for each drive's row: choosing one opens the password form, which is shared by all
  // drives.
  forms.Ref({.prompt = kBsDrive, .help = kBsDriveHelp}, kDrivePasswordForm);
  forms.End();
  forms.End();

  forms.Form(kDrivePasswordForm, kBsDrive);
  forms.Subtitle(kBsDrivePasswordsSubtitle);
  struct DRIVE_PASSWORD {
    EFI_STRING_ID prompt, help;
    EFI_QUESTION_ID id;
    uint16_t offset;
  };
  // The two questions differ only in texts, id and offset, so one loop builds both. Both write to
  // the drive-security store, not to the setup variable.
  for (const DRIVE_PASSWORD& password :
       {DRIVE_PASSWORD{kBsDriveUserPassword, kBsDriveUserPasswordHelp, kDriveUserPasswordQuestion,
                       kDriveUserPasswordOffset},
        DRIVE_PASSWORD{kBsDriveMasterPassword, kBsDriveMasterPasswordHelp,
                       kDriveMasterPasswordQuestion, kDriveMasterPasswordOffset}}) {
    // Each password question opens a scope of its own, which has to be closed inside the loop or
    // the second question would be nested in the first.
    forms
        .Password({.prompt = password.prompt,
                   .help = password.help,
                   .id = password.id,
                   .var_store_id = kDriveSecurityStore,
                   .var_store_info = password.offset},
                  kNoDrivePasswordMinimum, kDrivePasswordCharacters)
        .End();
  }
  forms.End();
}

// One row per driver, then one row per controller of the driver chosen.
void AddDriverHealthForm(IfrPackageBuilder& forms) {
  forms.Form(kDriverHealthForm, kBsDriverHealth);
  // The two lists share one form, so each has its own question and store and can be filled without
  // touching the other.
  CarrierQuestion(forms, kDriverHealthListQuestion, kDriverHealthListStore, kBsListEntries);
  CarrierQuestion(forms, kControllerHealthListQuestion, kControllerHealthListStore, kBsListEntries);
  OpenListTemplate(forms, kDriverHealthListQuestion);
  // The row leads back to this same form, where the second list then shows the chosen driver's
  // controllers.
  forms.Ref({.prompt = kBsDriver, .help = kBsDriverHelp}, kDriverHealthForm);
  forms.End();
  OpenListTemplate(forms, kControllerHealthListQuestion);
  forms.Ref({.prompt = kBsController, .help = kBsControllerHelp}, kDriverHealthForm);
  forms.End();
  forms.End();
}

void AddTrustedComputingForm(IfrPackageBuilder& forms, const BOARD_SETUP& defaults) {
  forms.Form(kTrustedComputingForm, kBsTrustedComputing);
  forms.Text(kBsSecurityDeviceState, kBsSecurityDeviceStateHelp, kBsPresent);
  // Covers both the device switch and the pending operation; the state text above stays outside
  // it.
  GrayOutForUser(forms);
  CheckboxSetting(forms,
                  Setting(kBsSecurityDevice, kBsSecurityDeviceHelp, kSecurityDeviceQuestion,
                          offsetof(BOARD_SETUP, security_device)),
                  defaults.security_device == kOn);
  // Hides the pending operation while the device is off, where the serial address is merely grayed
  // out. It sits inside the user gray-out, so three scopes are closed at the end: this one, the
  // gray-out and the form.
  forms.SuppressIf().EqIdVal(kSecurityDeviceQuestion, kOff);
  OneOfSetting(forms,
               Setting(kBsPendingOperation, kBsPendingOperationHelp, kPendingOperationQuestion,
                       offsetof(BOARD_SETUP, pending_security_operation)),
               {{kBsNone, kOperationNone}, {kBsClearSecurityDevice, kOperationClear}},
               defaults.pending_security_operation);
  forms.End();
  forms.End();
  forms.End();
}

}  // namespace

// Writes the Advanced page first and then the five pages it links to. The links go by form id, so
// they can precede the forms they name, but the Advanced form must be closed before the next one
// opens. The defaults are fetched once and shared by the pages that need them.
void AddAdvancedForms(IfrPackageBuilder& forms) {
  const BOARD_SETUP defaults = DefaultBoardSetup();
  forms.Form(kAdvancedForm, kBsAdvancedTitle);
  forms.Ref({.prompt = kBsCpuConfiguration, .help = kBsCpuConfigurationHelp},
            kCpuConfigurationForm);
  forms.Ref({.prompt = kBsOnboardDevices, .help = kBsOnboardDevicesHelp}, kOnboardDevicesForm);
  forms.Ref({.prompt = kBsDriveSecurity, .help = kBsDriveSecurityHelp}, kDriveSecurityForm);
  forms.Ref({.prompt = kBsDriverHealth, .help = kBsDriverHealthHelp}, kDriverHealthForm);
  forms.Ref({.prompt = kBsTrustedComputing, .help = kBsTrustedComputingHelp},
            kTrustedComputingForm);
  // The drivers' own pages, and the rows that drivers hand to setup, are listed here.
  forms.Subtitle(kBsDeviceSubtitle);
  // Two lists follow, each a carrier question with its template row. They use the same texts but
  // separate questions and stores, so drivers' pages and rows handed to setup are kept apart.
  CarrierQuestion(forms, kDriverPageListQuestion, kDriverPageListStore, kBsListEntries);
  OpenListTemplate(forms, kDriverPageListQuestion);
  // The template row's own target is the form it stands on.
  forms.Ref({.prompt = kBsDriverPage, .help = kBsDriverPageHelp}, kAdvancedForm);
  forms.End();
  CarrierQuestion(forms, kSetupFormListQuestion, kSetupFormListStore, kBsListEntries);
  OpenListTemplate(forms, kSetupFormListQuestion);
  forms.Ref({.prompt = kBsDriverPage, .help = kBsDriverPageHelp}, kAdvancedForm);
  forms.End();
  forms.End();
  AddCpuConfigurationForm(forms, defaults);
  AddOnboardDevicesForm(forms, defaults);
  // Drive security and driver health take no defaults, because neither keeps anything in
  // BOARD_SETUP.
  AddDriveSecurityForm(forms);
  AddDriverHealthForm(forms);
  AddTrustedComputingForm(forms, defaults);
}
