// Until the page save, discard and cache growth are built, a driver's page request changes
// nothing and new variables are read when the cache is next built. Remove this file when the
// real bodies land.
#include "browser/variables/page_value_services.h"

EFI_STATUS SavePage(UINTN) { return EFI_UNSUPPORTED; }
EFI_STATUS DiscardPage(UINTN) { return EFI_UNSUPPORTED; }
void GrowVariableCache(EFI_HII_HANDLE, UINTN) {}
