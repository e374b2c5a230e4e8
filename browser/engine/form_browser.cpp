#include "browser/engine/form_browser.h"

const EFI_FORM_BROWSER2_PROTOCOL gFormBrowser2Interface = {SendForm, BrowserCallback};

// Setup cannot be shown until the front end is part of the driver.
EFI_STATUS EFIAPI SendForm(const EFI_FORM_BROWSER2_PROTOCOL*, EFI_HII_HANDLE*, UINTN, EFI_GUID*,
                           EFI_FORM_ID, const EFI_SCREEN_DESCRIPTOR*, EFI_BROWSER_ACTION_REQUEST*) {
  return EFI_UNSUPPORTED;
}

// No form is open, so there is no browser copy of a variable to read or write.
EFI_STATUS EFIAPI BrowserCallback(const EFI_FORM_BROWSER2_PROTOCOL*, UINTN*, CHAR16*, BOOLEAN,
                                  const EFI_GUID*, const CHAR16*) {
  return EFI_NOT_FOUND;
}
