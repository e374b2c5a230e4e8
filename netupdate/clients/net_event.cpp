#include "netupdate/clients/net_event.h"

#include "browser/lib/firmware_services.h"

CCompletionFlag::~CCompletionFlag() {
  if (event_ != nullptr) gBootServices->close_event(event_);
}

EFI_STATUS CCompletionFlag::Create() { return Create(Notify); }

EFI_STATUS CCompletionFlag::Create(EFI_EVENT_NOTIFY notify) {
  if (event_ != nullptr) return EFI_SUCCESS;
  return gBootServices->create_event(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, notify, this, &event_);
}

void EFIAPI CCompletionFlag::Notify(EFI_EVENT, void* context) {
  static_cast<CCompletionFlag*>(context)->Set();
}

CNetTimer::~CNetTimer() {
  if (event_ == nullptr) return;
  gBootServices->set_timer(event_, TimerCancel, 0);
  gBootServices->close_event(event_);
}

EFI_STATUS CNetTimer::Start(uint64_t milliseconds) {
  if (event_ == nullptr) {
    const EFI_STATUS status = gBootServices->create_event(EVT_TIMER | EVT_NOTIFY_SIGNAL,
                                                          TPL_CALLBACK, Notify, this, &event_);
    if (EFI_ERROR(status)) {
      event_ = nullptr;
      return status;
    }
  }
  expired_ = false;
  return gBootServices->set_timer(event_, TimerRelative, milliseconds * kTimerTicksPerMillisecond);
}

void CNetTimer::Stop() {
  if (event_ != nullptr) gBootServices->set_timer(event_, TimerCancel, 0);
}

void EFIAPI CNetTimer::Notify(EFI_EVENT, void* context) {
  static_cast<CNetTimer*>(context)->expired_ = true;
}
