// Main: what the board is, the access level of the session, the language, the real-time clock
// and the two passwords.
#include "reference-board/board_string_tokens.h"
#include "reference-board/forms/board_form_ids.h"
#include "reference-board/forms/board_pages.h"
#include "reference-board/forms/form_helpers.h"

namespace {

constexpr uint16_t kUserAccess = 1;
// A password field of the password record holds 20 characters; the user password comes first.
constexpr uint16_t kPasswordCharacters = 20;
constexpr uint16_t kNoMinimum = 0;
constexpr uint16_t kUserPasswordOffset = 0;
constexpr uint16_t kAdministratorPasswordOffset = 40;
constexpr uint16_t kLanguageTemplateValue = 0;

void AddSystemInformation(IfrPackageBuilder& forms) {
  forms.Subtitle(kBsSystemSubtitle);
  forms.Text(kBsBoardModel, kBsBoardModelHelp, kBsBoardModelValue);
  forms.Text(kBsFirmwareVersion, kBsFirmwareVersionHelp, kBsFirmwareVersionValue);
  forms.Text(kBsBuildDate, kBsBuildDateHelp, kBsBuildDateValue);
  forms.SuppressIf().EqIdVal(kSystemAccessQuestion, kUserAccess);
  forms.Text(kBsAccessLevel, kBsAccessLevelHelp, kBsAccessAdministrator);
  forms.End();
  forms.SuppressIf().EqIdVal(kSystemAccessQuestion, kUserAccess).Op(EFI_IFR_NOT_OP);
  forms.Text(kBsAccessLevel, kBsAccessLevelHelp, kBsAccessUser);
  forms.End();
}

// The language one-of is a template of one 16-bit option: setup puts the platform's languages
// in its place.
void AddLanguage(IfrPackageBuilder& forms) {
  CarrierQuestion(forms, kLanguageListQuestion, kLanguageListStore, kBsListEntries);
  OpenListTemplate(forms, kLanguageListQuestion);
  forms
      .OneOf({.prompt = kBsSystemLanguage,
              .help = kBsSystemLanguageHelp,
              .id = kLanguageQuestion,
              .var_store_id = kLanguageStore},
             EFI_IFR_NUMERIC_SIZE_2)
      .Option(kBsLanguageName, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_16,
              kLanguageTemplateValue)
      .End();
  forms.End();
}

void AddClock(IfrPackageBuilder& forms) {
  forms
      .Date({.prompt = kBsSystemDate, .help = kBsSystemDateHelp, .id = kDateQuestion},
            QF_DATE_STORAGE_TIME)
      .End();
  forms
      .Time({.prompt = kBsSystemTime, .help = kBsSystemTimeHelp, .id = kTimeQuestion},
            QF_DATE_STORAGE_TIME)
      .End();
}

void AddPasswords(IfrPackageBuilder& forms) {
  forms.Subtitle(kBsSecuritySubtitle);
  // Only an administrator may change the administrator password.
  GrayOutForUser(forms);
  forms
      .Password({.prompt = kBsAdministratorPassword,
                 .help = kBsAdministratorPasswordHelp,
                 .id = kAdministratorPasswordQuestion,
                 .var_store_id = kPasswordStore,
                 .var_store_info = kAdministratorPasswordOffset},
                kNoMinimum, kPasswordCharacters)
      .End();
  forms.End();
  forms
      .Password({.prompt = kBsUserPassword,
                 .help = kBsUserPasswordHelp,
                 .id = kUserPasswordQuestion,
                 .var_store_id = kPasswordStore,
                 .var_store_info = kUserPasswordOffset},
                kNoMinimum, kPasswordCharacters)
      .End();
}

}  // namespace

void AddMainForm(IfrPackageBuilder& forms) {
  forms.Form(kMainForm, kBsMainTitle);
  AddSystemInformation(forms);
  AddLanguage(forms);
  AddClock(forms);
  AddPasswords(forms);
  forms.End();
}
