// The protocol-arrival notifications of the consoles. Each event is signalled once when it is
// armed, so that a console already present counts. What an arrival sets up (the POST screen,
// POST input) joins with the POST screen module; the events stay armed for it.
#include <iterator>

#include "browser/engine/post_services.h"
#include "browser/lib/firmware_services.h"
#include "uefi/graphics_output.h"
#include "uefi/simple_text.h"

namespace {

struct CONSOLE_NOTIFY_RECORD {
  const EFI_GUID* protocol;
  EFI_EVENT event;
  void* registration;
};

CONSOLE_NOTIFY_RECORD gConsoleNotifications[] = {
    {&kGraphicsOutputProtocolGuid, nullptr, nullptr},
    {&kSimpleTextInputProtocolGuid, nullptr, nullptr},
    {&kSimpleTextOutputProtocolGuid, nullptr, nullptr},
};

void EFIAPI OnConsoleProtocolArrived(EFI_EVENT, void*) {}

void CloseConsoleNotifications() {
  for (CONSOLE_NOTIFY_RECORD& record : gConsoleNotifications) {
    if (record.event != nullptr) gBootServices->close_event(record.event);
    record.event = nullptr;
    record.registration = nullptr;
  }
}

}  // namespace

EFI_STATUS RegisterConsoleNotifications() {
  for (CONSOLE_NOTIFY_RECORD& record : gConsoleNotifications) {
    EFI_STATUS status = gBootServices->create_event(
        EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnConsoleProtocolArrived, &record, &record.event);
    if (!EFI_ERROR(status)) {
      status = gBootServices->register_protocol_notify(record.protocol, record.event,
                                                       &record.registration);
    }
    if (!EFI_ERROR(status)) status = gBootServices->signal_event(record.event);
    if (EFI_ERROR(status)) {
      CloseConsoleNotifications();
      return status;
    }
  }
  return EFI_SUCCESS;
}

void ReleasePostServices() { CloseConsoleNotifications(); }
