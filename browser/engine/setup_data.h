// The setup data: the image of pre-built page, control and variable tables that the build made
// for the platform's form sets, read once from the setup-data section of the driver's own file
// and checked there. The table pointers lead into it until the form-set registration points the
// working lists at rebuilt copies; the built pointers stay so that it can point them back.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "uefi/base.h"

struct SETUP_DATA_TABLES {
  uint8_t* base;  // the start of SETUP_DATA; null before it is loaded
  size_t size;
  SETUP_SCREEN_STRINGS* screen_strings;
  uint8_t* page_base;  // the page list's offsets count from here
  OFFSET_LIST* page_list;
  OFFSET_LIST* built_page_list;
  uint8_t* control_area;
  OFFSET_LIST* variable_list;  // offsets count from the list
  OFFSET_LIST* built_variable_list;
  PACKAGE_LENGTH_ENTRY* package_lengths;
  PACKAGE_LENGTH_ENTRY* package_lengths_end;
  OFFSET_LIST* variable_keyed_list;  // offsets count from the list
  OFFSET_LIST* formset_list;         // offsets count from the list
  OFFSET_LIST* built_formset_list;
  FORMSET_GUID_ENTRY* first_formset;
  FORMSET_GUID_ENTRY* built_first_formset;
};
extern SETUP_DATA_TABLES gSetupTables;

// Finds the first setup-data section of the driver's own file, checks it and keeps it for the
// life of the driver. Fails with the firmware's status when no section carries the setup-data
// GUID, and with EFI_VOLUME_CORRUPTED when the one that does is not sound.
EFI_STATUS LoadSetupData(EFI_HANDLE image_handle);

// Sets the table pointers from the header and allocates the POST progress-bar record.
EFI_STATUS SetSetupDataPointers();

// Frees the section and the progress-bar record and clears the pointers: for a load that fails.
void UnloadSetupData();

// EFI_NOT_READY without a page list, EFI_INVALID_PARAMETER for an index at or past the count.
EFI_STATUS GetPageRecord(UINTN page_index, PAGE_RECORD** record);

// True when setup data is loaded and the page exists and is a modal form.
bool IsModalPage(UINTN page_index);

// Variable slot `slot` of the working list, or null.
VARIABLE_RECORD* GetVariableRecord(UINTN slot);
UINTN VariableCount();
