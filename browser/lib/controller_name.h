// The name under which a controller's driver knows it, through the driver's component name
// protocol.
#pragma once

#include "uefi/base.h"

// True when a driver that manages the controller (or, with a child handle, the child) gave a
// name; the name belongs to the driver. *child_matched tells whether the child was named.
bool GetControllerName(EFI_HANDLE controller, EFI_HANDLE child, CHAR16** name, bool* child_matched);
