// The drivers' configuration-access Callback for interactive controls: the value a control
// shows is handed to its owner (changing, then changed; retrieve; form open and close; defaults),
// what the owner leaves is taken back into the working cache, and the action request it answers
// with is carried out. While a driver's Callback runs, it may call back into the engine through
// the form browser protocol.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "uefi/hii_config_access.h"

// Callback kinds.
inline constexpr UINTN kCallbackChanging = 1;
inline constexpr UINTN kCallbackRetrieve = 2;
inline constexpr UINTN kCallbackFormOpen = 3;
inline constexpr UINTN kCallbackFormClose = 4;
inline constexpr UINTN kCallbackDefaultStandard = 0x1000;
inline constexpr UINTN kCallbackDefaultManufacturing = 0x1001;

// True while a driver's Callback runs (nested calls included).
extern bool gInDriverCallback;
// True while BrowserCallback may be used: during a Callback, a defaults load, or a form open or
// close pass.
extern bool gBrowserCallbackAllowed;
// While one lives, BrowserCallback may be used; its end puts back what was allowed before.
class BrowserCallbackScope {
 public:
  BrowserCallbackScope() : was_allowed_(gBrowserCallbackAllowed) { gBrowserCallbackAllowed = true; }
  ~BrowserCallbackScope() { gBrowserCallbackAllowed = was_allowed_; }
  BrowserCallbackScope(const BrowserCallbackScope&) = delete;
  BrowserCallbackScope& operator=(const BrowserCallbackScope&) = delete;

 private:
  bool was_allowed_;
};

// The variable under configuration while a driver is called: its owner and its slot.
struct CONFIG_CONTEXT {
  EFI_HII_HANDLE handle;
  UINTN slot;
  bool active;
};
CONFIG_CONTEXT CurrentConfigContext();
// Makes the variable of a driver call current, for BrowserCallback and configuration routing
// while the driver runs; the pop brings back the context of the outer call, or none.
void PushConfigContext(EFI_HII_HANDLE handle, UINTN slot);
void PopConfigContext();

// Calls the Callback of the owner of `handle`; then takes in the packages the driver changed and
// carries out its action request.
EFI_STATUS CallConfigAccessCallback(EFI_HII_HANDLE handle, EFI_QUESTION_ID question_id,
                                    uint8_t type, EFI_IFR_TYPE_VALUE* value,
                                    EFI_BROWSER_ACTION action);

// Keeps the control's current value, so that a refused change can be undone.
void SaveControlOldValue(const CONTROL_RECORD* control);
// Keeps the text typed into a string or password control until its callback has run. The copy
// is wiped when it goes.
void SetPendingStringValue(const CONTROL_RECORD* control, const CHAR16* text);
// Tells the control's owner about its value; EFI_UNSUPPORTED for an unknown kind.
// Whether a driver's answer to a change lets the change stand: success, and the two answers by
// which the standard says that the driver does not handle the action (EFI_NOT_FOUND and
// EFI_UNSUPPORTED). Any other error refuses it.
inline bool CallbackAccepted(EFI_STATUS status) {
  return !EFI_ERROR(status) || status == EFI_NOT_FOUND || status == EFI_UNSUPPORTED;
}

EFI_STATUS ProcessControlCallback(const CONTROL_RECORD* control, EFI_QUESTION_ID question_id,
                                  UINTN unused, UINTN kind);
// A changing call whose value is the control's prompt token, as an action control makes it.
EFI_STATUS CallControlCallback(const CONTROL_RECORD* control, EFI_QUESTION_ID question_id);

// Carries out a driver's action request after its Callback. Always EFI_SUCCESS.
EFI_STATUS DispatchActionRequest(EFI_BROWSER_ACTION_REQUEST request);
