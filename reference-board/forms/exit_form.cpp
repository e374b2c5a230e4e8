// Exit: the save, discard and defaults actions of setup, and the boot override, which starts one
// device now.
#include "reference-board/board_string_tokens.h"
#include "reference-board/forms/board_form_ids.h"
#include "reference-board/forms/board_pages.h"
#include "reference-board/forms/form_helpers.h"

namespace {

// The numbers of setup's exit actions.
enum EXIT_ACTION : uint16_t {
  kSaveAndExit = 1,
  kExitWithoutSaving = 2,
  kSave = 3,
  kLoadPrevious = 4,
  kLoadDefaults = 5,
  kSaveUserDefaults = 6,
  kRestoreUserDefaults = 7,
  kChangeSummary = 9,
  kResetWithoutSaving = 10,
};

struct EXIT_ROW {
  EXIT_ACTION action;
  EFI_STRING_ID prompt;
  EFI_STRING_ID help;
};

constexpr EXIT_ROW kExitRows[] = {
    {kSaveAndExit, kBsSaveAndExit, kBsSaveAndExitHelp},
    {kExitWithoutSaving, kBsExitWithoutSaving, kBsExitWithoutSavingHelp},
    {kSave, kBsSaveChanges, kBsSaveChangesHelp},
    {kLoadPrevious, kBsDiscardChanges, kBsDiscardChangesHelp},
    {kLoadDefaults, kBsLoadDefaults, kBsLoadDefaultsHelp},
    {kSaveUserDefaults, kBsSaveUserDefaults, kBsSaveUserDefaultsHelp},
    {kRestoreUserDefaults, kBsRestoreUserDefaults, kBsRestoreUserDefaultsHelp},
    {kChangeSummary, kBsChangeSummary, kBsChangeSummaryHelp},
    {kResetWithoutSaving, kBsResetWithoutSaving, kBsResetWithoutSavingHelp},
};

}  // namespace

void AddExitForm(IfrPackageBuilder& forms) {
  forms.Form(kExitForm, kBsExitTitle);
  forms.Subtitle(kBsExitSubtitle);
  CarrierQuestion(forms, kExitActionQuestion, kExitActionStore, kBsListEntries);
  for (const EXIT_ROW& row : kExitRows) {
    ActionRow(forms, kExitActionQuestion, row.action, kExitForm, row.prompt, row.help);
  }
  forms.Subtitle(kBsBootOverrideSubtitle);
  CarrierQuestion(forms, kBootNowQuestion, kBootNowStore, kBsListEntries);
  OpenListTemplate(forms, kBootNowQuestion);
  forms.Ref({.prompt = kBsBootOverride, .help = kBsBootOverrideHelp}, kExitForm);
  forms.End();
  forms.End();
}
