// A network protocol's child instance, as the clients make one: the device's service binding,
// a new child on it, and the child's protocol opened by the client. Each step traces its own
// line and, on failure, its failure line.
#pragma once

#include "uefi/base.h"
#include "uefi/service_binding.h"

struct SERVICE_CHILD_TRACE {
  const CHAR16* locate;
  const CHAR16* locate_failed;
  const CHAR16* create;
  const CHAR16* create_failed;
  const CHAR16* open;
  const CHAR16* open_failed;  // may print the status with %r
};

struct SERVICE_CHILD {
  EFI_SERVICE_BINDING_PROTOCOL* service_binding;
  EFI_HANDLE child_handle;  // null when no child was made
  void* protocol;           // null when the child's protocol is not open
};

// Fills `child` as far as the steps succeed and returns the first failure.
EFI_STATUS OpenServiceChild(EFI_HANDLE device_handle, const EFI_GUID& binding_guid,
                            const EFI_GUID& protocol_guid, EFI_HANDLE image_handle,
                            const SERVICE_CHILD_TRACE& trace, SERVICE_CHILD* child);
