// What the forms parser reads of the form-set registration, of a running SendForm and of the
// front end: the per-handle entry it parses, the form sets that the setup data already knows,
// the form sets a SendForm caller asked for, and the page under which driver forms are listed.
#pragma once

#include "uefi/hii_package.h"

// One HII handle with forms, as the registration lists it.
struct FORMSET_ENTRY {
  uint8_t* package;  // private copy of the forms package (header and IFR), or null
  EFI_HII_HANDLE handle;
  uint16_t form_class;
  uint64_t size;  // of the exported package list
  bool parsed;
  uint16_t form_subclass;
};

// The form-set GUIDs of the setup data's pages; the registration fills the list.
extern EFI_GUID* gSetupDataFormSetGuids;
extern UINTN gSetupDataFormSetGuidCount;
bool IsSetupDataFormSet(const EFI_GUID& guid);

// Set while SendForm shows the forms of the handles it was given; `formset_named` when the
// caller asked for one form set.
struct SEND_FORM_REQUEST {
  bool active;
  bool formset_named;
  EFI_GUID formset;
};
extern SEND_FORM_REQUEST gSendFormRequest;

// The page under which the front end lists the forms of drivers (set while it builds the pages).
// Written only here: the front end reports it through SetDriverFormsPageIndex.
extern uint16_t gDriverFormsPageIndex;
void SetDriverFormsPageIndex(uint16_t page);
// The front end's request, made before a driver's form set is announced, to be taken to its
// first page of that handle and form id once the form set's pages exist.
struct GO_TO_FORM_SET_REQUEST {
  bool active;
  EFI_HII_HANDLE handle;
  uint16_t form_id;
};
extern GO_TO_FORM_SET_REQUEST gGoToNewFormSetRequest;

// The page that the front end shows now, and the engine's request to redraw it. Written only
// here: the front end reports the page it shows, and takes the request, through the calls below.
extern UINTN gCurrentPageIndex;
extern bool gPageRedrawRequested;
void SetCurrentPageIndex(UINTN page);
void RequestPageRedraw();
// Whether a redraw was requested since the last call.
bool TakePageRedrawRequest();

// The HII handles with forms that a running SendForm was given.
extern EFI_HII_HANDLE* gSendFormHandles;
extern UINTN gSendFormHandleCount;
