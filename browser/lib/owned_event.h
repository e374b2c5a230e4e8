// An event that closes itself: the owner of a timer or notification holds one, and the event is
// gone when the owner is, so a notify function can never run for an owner that no longer exists.
#pragma once

#include <utility>

#include "browser/lib/firmware_services.h"

class OwnedEvent {
 public:
  OwnedEvent() = default;
  explicit OwnedEvent(EFI_EVENT event) : event_(event) {}
  OwnedEvent(OwnedEvent&& other) noexcept : event_(std::exchange(other.event_, nullptr)) {}
  OwnedEvent& operator=(OwnedEvent&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.event_, nullptr));
    return *this;
  }
  OwnedEvent(const OwnedEvent&) = delete;
  OwnedEvent& operator=(const OwnedEvent&) = delete;
  ~OwnedEvent() { Reset(); }

  // Creates the event, closing the one held before. On failure nothing is held.
  EFI_STATUS Create(uint32_t type, EFI_TPL notify_tpl, EFI_EVENT_NOTIFY notify, void* context) {
    EFI_EVENT event = nullptr;
    const EFI_STATUS status =
        gBootServices->create_event(type, notify_tpl, notify, context, &event);
    Reset(EFI_ERROR(status) ? nullptr : event);
    return status;
  }

  EFI_EVENT Get() const { return event_; }
  explicit operator bool() const { return event_ != nullptr; }

  // Closes the event held, if any, and holds `event` instead.
  void Reset(EFI_EVENT event = nullptr) {
    if (event_ != nullptr) gBootServices->close_event(event_);
    event_ = event;
  }

 private:
  EFI_EVENT event_ = nullptr;
};
