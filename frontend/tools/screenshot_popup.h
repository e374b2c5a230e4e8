// F12 anywhere in the graphical setup: the composed screen is copied at once, then a small popup
// asks on which USB drive to save it, and the picture is written there as a BMP named after the
// clock. The copy is taken before the popup appears, so the popup is never in the picture.
#pragma once

#include <cstdint>

#include "frontend/item_tree.h"

// Own ids of the popup's rows; the two image rows share one.
enum VolumePopupRow : uint32_t {
  kVolumePopupRootId = 40960,
  kVolumePopupImageId = 40961,
  kVolumePopupFlowId = 40963,
  kVolumePopupTitleId = 40964,
  kVolumePopupRuleId = 40966,
  kVolumePopupListId = 40967,
  kVolumePopupCancelId = 40969,
};

extern uint8_t* gCaptureBuffer;
extern UINTN gCaptureSize;
extern ITEM_NODE* gCaptureReturnTree;
extern ITEM_RECORD* gCaptureReturnFocus;
extern uint8_t gCaptureBusy;
extern ITEM_NODE* gVolumePopupRoot;

// The F12 handler (declared with the other hot-key tools).
void CaptureScreen();
void BuildVolumeSelectPopup();
// The drive list's callback: kFillListRows, kListLeft, or the chosen USB volume's index.
EFI_STATUS SaveScreenshot(ITEM_RECORD* record, INTN value);
EFI_STATUS OnVolumePopupKey(ITEM_RECORD* record, INTN argument);
EFI_STATUS CloseVolumePopup(ITEM_RECORD* record, INTN argument);
void HideVolumePopup();
