// The engine's form browser interface, through which other drivers show their forms in setup.
#pragma once

#include "uefi/form_browser.h"

extern const EFI_FORM_BROWSER2_PROTOCOL gFormBrowser2Interface;

EFI_STATUS EFIAPI SendForm(const EFI_FORM_BROWSER2_PROTOCOL* self, EFI_HII_HANDLE* handles,
                           UINTN handle_count, EFI_GUID* form_set_guid, EFI_FORM_ID form_id,
                           const EFI_SCREEN_DESCRIPTOR* screen_dimensions,
                           EFI_BROWSER_ACTION_REQUEST* action_request);

EFI_STATUS EFIAPI BrowserCallback(const EFI_FORM_BROWSER2_PROTOCOL* self, UINTN* results_data_size,
                                  CHAR16* results_data, BOOLEAN retrieve_data,
                                  const EFI_GUID* variable_guid, const CHAR16* variable_name);
