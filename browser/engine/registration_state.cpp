#include "browser/engine/registration_state.h"

EFI_GUID* gSetupDataFormSetGuids = nullptr;
UINTN gSetupDataFormSetGuidCount = 0;
SEND_FORM_REQUEST gSendFormRequest = {};
uint16_t gDriverFormsPageIndex = 0;
UINTN gCurrentPageIndex = 0;
GO_TO_FORM_SET_REQUEST gGoToNewFormSetRequest = {};
bool gPageRedrawRequested = false;

bool IsSetupDataFormSet(const EFI_GUID& guid) {
  for (UINTN i = 0; i < gSetupDataFormSetGuidCount; ++i) {
    if (gSetupDataFormSetGuids[i] == guid) return true;
  }
  return false;
}

EFI_HII_HANDLE* gSendFormHandles = nullptr;
UINTN gSendFormHandleCount = 0;

void SetDriverFormsPageIndex(uint16_t page) { gDriverFormsPageIndex = page; }

void SetCurrentPageIndex(UINTN page) { gCurrentPageIndex = page; }

void RequestPageRedraw() { gPageRedrawRequested = true; }

bool TakePageRedrawRequest() {
  const bool requested = gPageRedrawRequested;
  gPageRedrawRequested = false;
  return requested;
}
