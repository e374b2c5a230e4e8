// The page that holds the tabs. Setup never shows it: it makes the tabs one group and, coming
// first, takes page number 1, which the page paths treat as the top.
#include "reference-board/board_string_tokens.h"
#include "reference-board/forms/board_form_ids.h"
#include "reference-board/forms/board_pages.h"
#include "reference-board/forms/form_helpers.h"

namespace {

struct TAB {
  EFI_FORM_ID form;
  EFI_STRING_ID title;
  EFI_STRING_ID help;
};

constexpr TAB kTabs[] = {
    {kQuickPicksForm, kBsQuickPicksTitle, kBsQuickPicksHelp},
    {kMainForm, kBsMainTitle, kBsMainHelp},
    {kTuningForm, kBsTuningTitle, kBsTuningHelp},
    {kAdvancedForm, kBsAdvancedTitle, kBsAdvancedHelp},
    {kMonitorForm, kBsMonitorTitle, kBsMonitorHelp},
    {kBootForm, kBsBootTitle, kBsBootHelp},
    {kToolForm, kBsToolTitle, kBsToolHelp},
    {kExitForm, kBsExitTitle, kBsExitHelp},
};

}  // namespace

void AddGroupForm(IfrPackageBuilder& forms) {
  forms.Form(kGroupForm, kBsGroupTitle);
  for (const TAB& tab : kTabs) forms.Ref({.prompt = tab.title, .help = tab.help}, tab.form);
  // Every page's user-level gray-out reads this.
  CarrierQuestion(forms, kSystemAccessQuestion, kSystemAccessStore, kBsAccessLevel);
  forms.End();
}
