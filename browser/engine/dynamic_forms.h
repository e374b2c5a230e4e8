// Form sets that come, go or change while setup runs: a new one is parsed into the tables as
// dynamic pages, a withdrawn one has its pages, controls and refresh events retired, and one
// whose package changed is parsed again. A form set withdrawn and announced again (as a driver
// does when it updates its forms from a callback) keeps the page indices of its forms.
#pragma once

#include "uefi/hii_package.h"

// Adds the form set of a handle not yet listed; `package` is a checked copy that the engine now
// owns, or null to take one now.
void AddDynamicPackage(EFI_HII_HANDLE handle, uint8_t* package, UINTN size);
// Retires the pages of the handle's form set and drops its package copy.
void RemoveDynamicPackage(EFI_HII_HANDLE handle);
// Replaces the listed handle's package by `package` (owned from now on) and parses it again.
EFI_STATUS UpdateDynamicPackage(EFI_HII_HANDLE handle, uint8_t* package, UINTN size);
// Closes the window in which a withdrawn form set may come back. EFI_UNSUPPORTED without tables.
EFI_STATUS RefreshAfterCallback();

// The re-add window: open from a withdrawal until the next announcement or RefreshAfterCallback.
struct RE_ADD_STATE {
  bool active;
  EFI_HII_HANDLE handle;
  // The withdrawn page that was being shown, to be shown again after a re-add.
  bool shown_page_withdrawn;
  uint64_t shown_handle;
  uint16_t shown_form_id;
};
extern RE_ADD_STATE gReAddState;

struct ITEM_NODE;
// The front end's nodes of withdrawn pages, which it removes from its page tree.
struct PAGE_NODE_DROP_LIST {
  ITEM_NODE** nodes;
  UINTN count;
  UINTN capacity;
};
extern PAGE_NODE_DROP_LIST gWithdrawnPages;
bool IsPageNodeListedToDrop(const ITEM_NODE* node);
