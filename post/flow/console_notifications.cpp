// The protocol-arrival notifications of the consoles. Each event is signalled once when it is
// armed, so that a console already present counts; an arrival sets up the POST screen once
// graphics output, console control and text output are there, and POST input once text input is
// there too.
#include "browser/engine/password_record.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "post/board/board_hooks.h"
#include "post/flow/post_screen.h"
#include "post/flow/post_services_table.h"
#include "post/flow/post_status.h"
#include "uefi/device_path.h"
#include "uefi/pointer_device.h"
#include "uefi/simple_text.h"

uint32_t gConsoleMask = 0;
EFI_GRAPHICS_OUTPUT_PROTOCOL* gGraphicsOutput = nullptr;

namespace {

struct CONSOLE_NOTIFY_RECORD {
  EFI_HANDLE handle;
  EFI_EVENT event;
  uint32_t console_bit;
  const EFI_GUID* protocol;
  bool needs_device_path;
  void* registration;
  void* interface;
  void** target;
};

CONSOLE_NOTIFY_RECORD gConsoleNotifications[] = {
    {nullptr, nullptr, kConsoleGraphicsOutput, &kGraphicsOutputProtocolGuid, true, nullptr, nullptr,
     reinterpret_cast<void**>(&gGraphicsOutput)},
    {nullptr, nullptr, kConsoleControl, &kConsoleControlProtocolGuid, false, nullptr, nullptr,
     nullptr},
    {nullptr, nullptr, kConsoleTextInput, &kSimpleTextInputProtocolGuid, false, nullptr, nullptr,
     nullptr},
    {nullptr, nullptr, kConsoleTextOutput, &kSimpleTextOutputProtocolGuid, false, nullptr, nullptr,
     nullptr},
    {nullptr, nullptr, kConsolePointer, &kPointerDeviceProtocolGuid, false, nullptr, nullptr,
     nullptr},
};
EFI_EVENT gGraphicsOutputLocator = nullptr;
void* gGraphicsOutputRegistration = nullptr;

bool HasDevicePath(EFI_HANDLE handle) {
  void* path = nullptr;
  return !EFI_ERROR(gBootServices->handle_protocol(handle, &kDevicePathProtocolGuid, &path)) &&
         path != nullptr;
}

// The first handle of `handles` that the record accepts, or null.
EFI_HANDLE FirstAcceptedHandle(const CONSOLE_NOTIFY_RECORD& record, const EFI_HANDLE* handles,
                               UINTN count) {
  for (UINTN i = 0; i < count; ++i) {
    if (!record.needs_device_path || HasDevicePath(handles[i])) return handles[i];
  }
  return nullptr;
}

// The handle that the arrival reports; at the first signal, when the registration has seen no
// installation yet, a handle that carried the protocol before the driver came.
EFI_HANDLE ArrivedHandle(const CONSOLE_NOTIFY_RECORD& record) {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  EFI_HANDLE handle = nullptr;
  if (!EFI_ERROR(gBootServices->locate_handle_buffer(ByRegisterNotify, record.protocol,
                                                     record.registration, &count, &handles))) {
    handle = FirstAcceptedHandle(record, handles, count);
    FreePoolBuffer(handles);
  }
  if (handle != nullptr || record.handle != nullptr) return handle;
  handles = nullptr;
  if (!EFI_ERROR(gBootServices->locate_handle_buffer(ByProtocol, record.protocol, nullptr, &count,
                                                     &handles))) {
    handle = FirstAcceptedHandle(record, handles, count);
    FreePoolBuffer(handles);
  }
  return handle;
}

void AdoptConsoleInput(CONSOLE_NOTIFY_RECORD& record) {
  EFI_SYSTEM_TABLE* system = gSystemTable;
  if (system->con_in == nullptr) return;
  gConsoleMask |= record.console_bit;
  // The key-code protocol is looked up on the console-input handle; it lives beside text output,
  // so the input handle follows the output handle only when that handle reads keys as well.
  void* input = nullptr;
  if (system->console_out_handle == nullptr ||
      system->console_in_handle == system->console_out_handle ||
      EFI_ERROR(gBootServices->handle_protocol(system->console_out_handle,
                                               &kSimpleTextInputProtocolGuid, &input))) {
    return;
  }
  system->console_in_handle = system->console_out_handle;
  system->hdr.crc32 = 0;
  uint32_t crc = 0;
  if (!EFI_ERROR(gBootServices->calculate_crc32(system, system->hdr.header_size, &crc))) {
    system->hdr.crc32 = crc;
  }
}

void EFIAPI OnConsoleProtocolArrived(EFI_EVENT, void* context) {
  auto* record = static_cast<CONSOLE_NOTIFY_RECORD*>(context);
  if (record == nullptr || PostStatus().state >= kPostSetupRunning) return;
  const EFI_HANDLE handle = ArrivedHandle(*record);
  if (handle == nullptr) return;
  record->handle = handle;
  if (EFI_ERROR(gBootServices->handle_protocol(handle, record->protocol, &record->interface))) {
    return;
  }
  if (record->target != nullptr) *record->target = record->interface;
  if (record->console_bit == kConsoleControl) {
    gConsoleControl = static_cast<EFI_CONSOLE_CONTROL_PROTOCOL*>(record->interface);
  }
  if ((gConsoleMask & record->console_bit) != 0) return;
  if (record->console_bit == kConsoleTextInput) {
    AdoptConsoleInput(*record);
  } else {
    gConsoleMask |= record->console_bit;
  }
  if ((gConsoleMask & kPostScreenConsoles) != kPostScreenConsoles) return;
  if (!gPostScreenReady) SetUpPostScreen();
  // The boot password is typed on keys that notifications of this same level deliver, so a
  // prompt from inside this notification would wait for ever; the flow asks it instead.
  if (gSystemTable->con_in != nullptr && gPostInputReady == 0 &&
      (GetPasswordState() & kUserPasswordInstalled) == 0) {
    PreparePostInput();
  }
}

void EFIAPI OnGraphicsOutputChanged(EFI_EVENT, void*) { LocateGraphicsOutput(); }

void CloseConsoleNotifications() {
  for (CONSOLE_NOTIFY_RECORD& record : gConsoleNotifications) {
    if (record.event != nullptr) gBootServices->close_event(record.event);
    record.event = nullptr;
    record.registration = nullptr;
  }
  if (gGraphicsOutputLocator != nullptr) gBootServices->close_event(gGraphicsOutputLocator);
  gGraphicsOutputLocator = nullptr;
  StopPostKeyTimer();
}

EFI_STATUS ArmNotification(const EFI_GUID* protocol, EFI_EVENT_NOTIFY notify, void* context,
                           EFI_EVENT* event, void** registration) {
  EFI_STATUS status =
      gBootServices->create_event(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, notify, context, event);
  if (!EFI_ERROR(status)) {
    status = gBootServices->register_protocol_notify(protocol, *event, registration);
  }
  if (!EFI_ERROR(status)) status = gBootServices->signal_event(*event);
  return status;
}

}  // namespace

void LocateGraphicsOutput() {
  gGraphicsOutput = nullptr;
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBootServices->locate_handle_buffer(ByProtocol, &kGraphicsOutputProtocolGuid,
                                                    nullptr, &count, &handles))) {
    return;
  }
  for (UINTN i = 0; i < count; ++i) {
    void* interface = nullptr;
    if (!HasDevicePath(handles[i])) continue;
    if (!EFI_ERROR(
            gBootServices->handle_protocol(handles[i], &kGraphicsOutputProtocolGuid, &interface))) {
      gGraphicsOutput = static_cast<EFI_GRAPHICS_OUTPUT_PROTOCOL*>(interface);
    }
  }
  FreePoolBuffer(handles);
}

EFI_STATUS RegisterConsoleNotifications() {
  for (CONSOLE_NOTIFY_RECORD& record : gConsoleNotifications) {
    const EFI_STATUS status = ArmNotification(record.protocol, OnConsoleProtocolArrived, &record,
                                              &record.event, &record.registration);
    if (EFI_ERROR(status)) {
      CloseConsoleNotifications();
      return status;
    }
  }
  const EFI_STATUS status =
      ArmNotification(&kGraphicsOutputProtocolGuid, OnGraphicsOutputChanged, nullptr,
                      &gGraphicsOutputLocator, &gGraphicsOutputRegistration);
  if (EFI_ERROR(status)) CloseConsoleNotifications();
  return status;
}

void ReleasePostServices() {
  CloseConsoleNotifications();
  UninstallPostStatusProtocol();
}
