// Tool: the flash utility, the overclocking profiles, the shell and the way back to the start
// screen. The flash utility is an action of setup; the profile tool is run by the board's forms
// driver when its row is chosen, and the start-screen row asks setup, through the same driver, to
// leave this form set; the shell row names the shell's firmware file and the paths to try on the
// drives.
#include "reference-board/board_string_tokens.h"
#include "reference-board/forms/board_form_ids.h"
#include "reference-board/forms/board_pages.h"
#include "reference-board/forms/form_helpers.h"

namespace {

constexpr uint16_t kFlashUtilityAction = 39;
constexpr uint16_t kShellEntry = 1;

}  // namespace

void AddToolForm(IfrPackageBuilder& forms) {
  forms.Form(kToolForm, kBsToolTitle);
  forms.Subtitle(kBsToolSubtitle);
  CarrierQuestion(forms, kToolActionQuestion, kExitActionStore, kBsListEntries);
  ActionRow(forms, kToolActionQuestion, kFlashUtilityAction, kToolForm, kBsFlashUtility,
            kBsFlashUtilityHelp);
  forms
      .Action({.prompt = kBsProfileTool,
               .help = kBsProfileToolHelp,
               .id = kProfileToolQuestion,
               .flags = EFI_IFR_FLAG_CALLBACK})
      .End();
  forms
      .Action({.prompt = kBsStartScreen,
               .help = kBsStartScreenHelp,
               .id = kStartScreenQuestion,
               .flags = EFI_IFR_FLAG_CALLBACK})
      .End();
  CarrierQuestion(forms, kShellQuestion, kShellStore, kBsListEntries);
  ActionRow(forms, kShellQuestion, kShellEntry, kToolForm, kBsShell, kBsShellHelp);
  forms.End();
}
