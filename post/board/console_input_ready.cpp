// The console-input event group: the board's drivers that need a keyboard wait on it. It is
// signalled once console input exists, at once or when the first text input arrives.
#include "browser/lib/firmware_services.h"
#include "post/board/board_hooks.h"
#include "uefi/simple_text.h"

namespace {

EFI_EVENT gConsoleInputArrival = nullptr;
void* gConsoleInputRegistration = nullptr;

void EFIAPI IgnoreSignal(EFI_EVENT, void*) {}

void SignalGroup() {
  EFI_EVENT event = nullptr;
  if (EFI_ERROR(gBootServices->create_event_ex(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, IgnoreSignal,
                                               nullptr, &CONSOLE_INPUT_READY_EVENT, &event))) {
    return;
  }
  gBootServices->signal_event(event);
  gBootServices->close_event(event);
}

// Signals the group for the first console input and then never again.
void EFIAPI OnConsoleInputArrived(EFI_EVENT event, void*) {
  if (gSystemTable->con_in == nullptr) return;
  gBootServices->close_event(event);
  gConsoleInputArrival = nullptr;
  SignalGroup();
}

}  // namespace

void SignalConsoleInputReady() {
  if (gSystemTable->con_in != nullptr) {
    SignalGroup();
    return;
  }
  if (gConsoleInputArrival != nullptr) return;
  if (EFI_ERROR(gBootServices->create_event(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnConsoleInputArrived,
                                            nullptr, &gConsoleInputArrival))) {
    return;
  }
  if (EFI_ERROR(gBootServices->register_protocol_notify(
          &kSimpleTextInputProtocolGuid, gConsoleInputArrival, &gConsoleInputRegistration))) {
    gBootServices->close_event(gConsoleInputArrival);
    gConsoleInputArrival = nullptr;
  }
}
