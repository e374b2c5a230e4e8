// The form browser protocol (FORM_BROWSER2) that this driver publishes: other drivers show their
// forms through SendForm and reach the browser's copy of a store through BrowserCallback.
#pragma once

#include "uefi/hii_config_access.h"

inline constexpr EFI_GUID kFormBrowser2ProtocolGuid = {
    0xb9d4c360, 0xbcfb, 0x4f9b, {0x92, 0x98, 0x53, 0xc1, 0x36, 0x98, 0x22, 0x58}};

struct EFI_SCREEN_DESCRIPTOR {
  UINTN left_column;
  UINTN right_column;
  UINTN top_row;
  UINTN bottom_row;
};
static_assert(sizeof(EFI_SCREEN_DESCRIPTOR) == 32);

struct EFI_FORM_BROWSER2_PROTOCOL;

using EFI_SEND_FORM2 = EFI_STATUS(EFIAPI*)(const EFI_FORM_BROWSER2_PROTOCOL* self,
                                           EFI_HII_HANDLE* handles, UINTN handle_count,
                                           EFI_GUID* form_set_guid, EFI_FORM_ID form_id,
                                           const EFI_SCREEN_DESCRIPTOR* screen_dimensions,
                                           EFI_BROWSER_ACTION_REQUEST* action_request);
// `results_data_size` is in characters. With `retrieve_data` the browser's copy of the store is
// written into `results_data` as a configuration string; without it, `results_data` is applied.
using EFI_BROWSER_CALLBACK2 = EFI_STATUS(EFIAPI*)(const EFI_FORM_BROWSER2_PROTOCOL* self,
                                                  UINTN* results_data_size, CHAR16* results_data,
                                                  BOOLEAN retrieve_data,
                                                  const EFI_GUID* variable_guid,
                                                  const CHAR16* variable_name);

struct EFI_FORM_BROWSER2_PROTOCOL {
  EFI_SEND_FORM2 send_form;
  EFI_BROWSER_CALLBACK2 browser_callback;
};
static_assert(sizeof(EFI_FORM_BROWSER2_PROTOCOL) == 16);
