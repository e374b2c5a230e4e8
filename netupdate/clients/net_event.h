// The two kinds of event the network clients poll instead of waiting on: a completion flag that a
// token's notification raises, and a one-shot timer that bounds a wait. Both are notify-signal
// events at TPL_CALLBACK whose notification only sets a flag; both close their event when they go.
#pragma once

#include <cstdint>

#include "uefi/base.h"
#include "uefi/system_table.h"

class CCompletionFlag {
 public:
  CCompletionFlag() = default;
  ~CCompletionFlag();
  CCompletionFlag(const CCompletionFlag&) = delete;
  CCompletionFlag& operator=(const CCompletionFlag&) = delete;

  EFI_STATUS Create();
  // With a notification of the owner's, which is given this flag as context and must Set it.
  EFI_STATUS Create(EFI_EVENT_NOTIFY notify);
  EFI_EVENT Event() const { return event_; }
  bool IsSet() const { return flag_; }
  void Set() { flag_ = true; }
  void Clear() { flag_ = false; }

 private:
  static void EFIAPI Notify(EFI_EVENT event, void* context);

  EFI_EVENT event_ = nullptr;
  volatile bool flag_ = false;
};

class CNetTimer {
 public:
  CNetTimer() = default;
  ~CNetTimer();
  CNetTimer(const CNetTimer&) = delete;
  CNetTimer& operator=(const CNetTimer&) = delete;

  // (Re)arms the timer to expire `milliseconds` from now and clears an earlier expiry.
  EFI_STATUS Start(uint64_t milliseconds);
  void Stop();
  bool Expired() const { return expired_; }

 private:
  static void EFIAPI Notify(EFI_EVENT event, void* context);

  EFI_EVENT event_ = nullptr;
  volatile bool expired_ = false;
};

// Polls until `flag` is raised (EFI_SUCCESS) or `timer` expires (EFI_TIMEOUT). The poll moves the
// protocol's data along; without it a transfer crawls.
template <typename Poll>
EFI_STATUS PollUntilSet(const CCompletionFlag& flag, const CNetTimer& timer, Poll poll) {
  while (!flag.IsSet()) {
    if (timer.Expired()) return EFI_TIMEOUT;
    poll();
  }
  return EFI_SUCCESS;
}
