#include "browser/engine/form_tables.h"

#include "browser/engine/setup_data.h"

// Until form sets are registered the working lists are the setup data's own.
void ReleaseFormTables() {
  gSetupTables.page_base = gSetupTables.base;
  gSetupTables.page_list = gSetupTables.built_page_list;
  gSetupTables.variable_list = gSetupTables.built_variable_list;
  gSetupTables.formset_list = gSetupTables.built_formset_list;
  gSetupTables.first_formset = gSetupTables.built_first_formset;
}

// Controls of the setup data have no live owner until their form set is registered, so there is
// nobody to tell yet.
void SendFormOpenClose(bool) {}

// Until the registration of live form sets joins, the working tables are the setup data's.
EFI_STATUS RegisterFormsPackages() {
  return gSetupTables.page_list == nullptr ? EFI_NOT_READY : EFI_SUCCESS;
}
