// The engine's record of a driver's configuration call in progress. While a driver's
// ExtractConfig, RouteConfig or Callback runs, the main loop leaves queued package notifications
// alone, and the HII handle whose configuration is asked is on top of a small stack.
#pragma once

#include "uefi/hii_package.h"

// True while a driver's configuration call runs.
extern bool gDriverCallInProgress;

// Marks a driver call for its lifetime, and keeps `handle` (when given) as the handle under
// configuration; both are restored when the scope ends, so scopes nest.
class DriverCallScope {
 public:
  explicit DriverCallScope(EFI_HII_HANDLE handle = nullptr);
  ~DriverCallScope();
  DriverCallScope(const DriverCallScope&) = delete;
  DriverCallScope& operator=(const DriverCallScope&) = delete;

 private:
  bool previous_flag_;
  EFI_HII_HANDLE previous_handle_;
};

// The HII handle whose configuration a driver call asks for now; null outside such a call.
EFI_HII_HANDLE ConfigurationHandle();
