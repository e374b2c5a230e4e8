// A boot started from one of setup's own screens. While it runs, the boot owns the display and the
// pointer: the picture is saved and the pointer switched off; when the boot comes back, the screen
// mode, the picture and the pointer are as setup left them.
#pragma once

#include "uefi/base.h"

struct POINTER_DEVICE_PROTOCOL;

class BootFromSetup {
 public:
  BootFromSetup();
  ~BootFromSetup();
  BootFromSetup(const BootFromSetup&) = delete;
  BootFromSetup& operator=(const BootFromSetup&) = delete;

 private:
  UINTN width_;
  UINTN height_;
  POINTER_DEVICE_PROTOCOL* pointer_;
};
