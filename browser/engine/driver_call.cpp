#include "browser/engine/driver_call.h"

bool gDriverCallInProgress = false;

namespace {
EFI_HII_HANDLE gConfigurationHandle = nullptr;
}  // namespace

DriverCallScope::DriverCallScope(EFI_HII_HANDLE handle)
    : previous_flag_(gDriverCallInProgress), previous_handle_(gConfigurationHandle) {
  gDriverCallInProgress = true;
  if (handle != nullptr) gConfigurationHandle = handle;
}

DriverCallScope::~DriverCallScope() {
  gDriverCallInProgress = previous_flag_;
  gConfigurationHandle = previous_handle_;
}

EFI_HII_HANDLE ConfigurationHandle() { return gConfigurationHandle; }
