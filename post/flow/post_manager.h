// What the POST-manager interface keeps beside its slots: another driver's override of the boxes
// and the state it is told about, the progress bar's drawing, and the text-mode pointer events.
#pragma once

#include <cstdint>

#include "browser/engine/browser_action.h"
#include "uefi/post_ui_override.h"

// The four POST flag bytes shared with an override. The third is the forced-setup flag's copy;
// the fourth, which only the override sets, hands it the POST state.
enum POST_FLAG : uint8_t {
  kPostFlagSetupForced = 2,
  kPostFlagOverrideOwnsState = 3,
  kPostFlagCount = 4,
};

// The kinds of a text-mode pointer event record, in its first 32 bits.
enum POINTER_EVENT_KIND : uint32_t {
  kPointerEventEscape = 1,
  kPointerEventButton1 = 2,
  kPointerEventSelect = 4,
  kPointerEventButton2 = 6,
  kPointerEventButton3 = 9,
};

// What the override's state-sharing member is told about; the pointer rides in the third
// argument for the first three, in the fourth for the others.
enum POST_UI_SHARED_STATE : UINTN {
  kShareHiiHandle = 0,
  kShareLanguages = 3,
  kShareGraphicsOutput = 4,
  kSharePostState = 5,
  kShareQuietBoot = 6,
  kSharePostFlags = 7,
  kShareBootPlaceholder = 8,
  kShareDriverPlaceholder = 9,
  kShareBootLogoTable = 12,
  kShareBootLogoTableKey = 13,
};

extern POST_UI_OVERRIDE_PROTOCOL* gPostUiOverride;
extern uint8_t gPostFlags[kPostFlagCount];

// Finds the override and tells it the POST state; an error when no override is installed.
EFI_STATUS SyncPostUiOverride();
// The POST logo is up: the progress bar draws from now on, and a bar already started shows its
// first step.
void ShowPostProgressBar();
// Adds one step to the bar and draws it while the logo is up and the bar not past its width.
void DrawPostProgressBar();
// The default of the mouse-to-action hook.
BROWSER_ACTION MapInputEventToAction(const void* record);
