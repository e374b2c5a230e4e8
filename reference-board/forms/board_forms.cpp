#include "reference-board/forms/board_forms.h"

#include "reference-board/board_string_tokens.h"
#include "reference-board/forms/board_pages.h"
#include "reference-board/forms/board_stores.h"

std::vector<uint8_t> BuildBoardFormsPackage() {
  IfrPackageBuilder forms;
  forms.FormSet(kSetupFormSetGuid, kBsFormSetTitle, kBsFormSetHelp)
      .FormSetClass(kBoardFormSetClass);
  DeclareBoardStores(forms);
  AddGroupForm(forms);
  AddQuickPicksForm(forms);
  AddMainForm(forms);
  AddTuningForms(forms);
  AddAdvancedForms(forms);
  AddMonitorForm(forms);
  AddBootForms(forms);
  AddToolForm(forms);
  AddExitForm(forms);
  return forms.Build();
}
