// The form-set registration: the engine's page, control, variable and form-set tables for one
// run of setup, built from the setup data's pre-built tables and the live forms of every HII
// handle, and their release. Each handle with forms has an entry with a private, checked copy
// of its forms package; every control's IFR pointers lead into such a copy.
#pragma once

#include "browser/engine/registration_state.h"
#include "browser/engine/setup_data_records.h"
#include "browser/variables/setup_slots.h"

// The per-handle table of the registration. The setup data's own pages, which belong to no
// live handle, have an entry of their own outside it, so that every live form set can be found
// by its handle however it came.
struct FORM_REGISTRATION {
  bool registered;
  FORMSET_ENTRY* entries;
  UINTN entry_count;
  FORMSET_ENTRY setup_data_entry;  // its package is the engine's buffer of references
  UINTN engine_package_size;
  UINTN engine_package_used;
  uint64_t dynamic_count;  // the value of "DynamicPageCount"
  EFI_HANDLE notify_handles[3];
};
extern FORM_REGISTRATION gFormRegistration;

// "DynamicPageCount": the form sets added since the registration, 8 bytes.
inline constexpr EFI_GUID kDynamicPageCountGuid = {
    0xB63BF800, 0xF267, 0x4F55, {0x92, 0x17, 0xE9, 0x7F, 0xB3, 0xB6, 0x98, 0x46}};

// Builds the tables; the first failure (HII database, allocation) or EFI_SUCCESS.
EFI_STATUS RegisterFormsPackages();
// Frees what a registration built and points the working lists back at the setup data.
void ReleaseFormTables();

// A private copy of the handle's forms package when its list has one that begins with a form
// set and passes the package check; null otherwise. *size: the size of the exported list.
uint8_t* FindFormSetInPackageList(EFI_HII_HANDLE handle, UINTN* size);
// Frees such a copy (or null), which no walk may reach any more, and clears the pointer.
void FreeFormsPackageCopy(uint8_t** package);
// Reads the class and subclass of the entry's form set.
void GetFormSetClass(FORMSET_ENTRY* entry);
// The entry of a live handle, or null.
FORMSET_ENTRY* FindFormSetEntry(EFI_HII_HANDLE handle);
// Writes the dynamic count to "DynamicPageCount" and reloads its cache slot.
void WriteDynamicPageCount();

// Tells the owner of every interactive control about its form (a callback kind).
void SendFormOpenClose(UINTN kind);
// A kind, not a yes or no: a bool would be read as the changing or retrieve kind.
void SendFormOpenClose(bool) = delete;
