// QuickPicks: the favourites tab. Setup fills it with the settings that the user marked; the
// form gives it its heading and says how to add to it.
#include "reference-board/board_string_tokens.h"
#include "reference-board/forms/board_form_ids.h"
#include "reference-board/forms/board_pages.h"

void AddQuickPicksForm(IfrPackageBuilder& forms) {
  forms.Form(kQuickPicksForm, kBsQuickPicksTitle);
  forms.Subtitle(kBsQuickPicksTitle, kBsQuickPicksHelp);
  forms.Text(kBsQuickPicksHelp, kBsQuickPicksHelp);
  forms.End();
}
