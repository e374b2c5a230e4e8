// The handles that carry a protocol, in a pool buffer that the destructor frees.
#pragma once

#include <span>

#include "uefi/system_table.h"

class HandleBuffer {
 public:
  HandleBuffer(EFI_BOOT_SERVICES* boot_services, const EFI_GUID& protocol)
      : boot_services_(boot_services) {
    if (EFI_ERROR(boot_services->locate_handle_buffer(ByProtocol, &protocol, nullptr, &count_,
                                                      &handles_))) {
      count_ = 0;
      handles_ = nullptr;
    }
  }
  ~HandleBuffer() {
    if (handles_ != nullptr) boot_services_->free_pool(handles_);
  }
  HandleBuffer(const HandleBuffer&) = delete;
  HandleBuffer& operator=(const HandleBuffer&) = delete;

  // Empty when no handle carries the protocol.
  std::span<EFI_HANDLE> Handles() const { return {handles_, count_}; }

 private:
  EFI_BOOT_SERVICES* boot_services_;
  UINTN count_ = 0;
  EFI_HANDLE* handles_ = nullptr;
};
