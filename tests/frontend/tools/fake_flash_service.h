// A flash service for the tests of the flash tools, in either role: the platform's resident
// service that judges capsules, or the driver inside a capsule that verifies and writes one. It
// records what it was asked and answers as the test says.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/fake/bound_protocol.h"
#include "uefi/platform_flash.h"
#include "uefi/system_table.h"

class FakeFlashService {
 public:
  FakeFlashService(std::string model, std::string version_major, std::string version_minor,
                   std::string date);
  ~FakeFlashService();
  FakeFlashService(const FakeFlashService&) = delete;
  FakeFlashService& operator=(const FakeFlashService&) = delete;

  // Installs the service on a new handle of its own.
  void Install(EFI_BOOT_SERVICES* boot_services);
  PLATFORM_FLASH_PROTOCOL* Protocol() { return &protocol_.protocol; }

  // Whether verify accepts an image; by default every one.
  std::function<bool(const uint8_t* image)> accepts = [](const uint8_t*) { return true; };
  // Update counts its progress word down over this many steps, then fails with `error` when
  // one is set.
  uint32_t progress_steps = 4;
  std::string error;

  std::vector<const uint8_t*> verified;
  std::vector<uint32_t> mode_at_verify;
  int updates = 0;
  uint32_t mode_at_update = 0;

 private:
  static UINTN EFIAPI Update(const void* image, FLASH_PROGRESS_CALLBACK progress, UINTN argument);
  static UINTN EFIAPI Verify(const void* image, FLASH_PROGRESS_CALLBACK progress, UINTN argument,
                             PLATFORM_FLASH_PROTOCOL* self);

  BOUND_PROTOCOL<PLATFORM_FLASH_PROTOCOL, FakeFlashService> protocol_;
  FLASH_INFO_BLOCK info_{};
  std::string model_, version_major_, version_minor_, date_;
  uint32_t mode_word_ = 0;
  uint32_t progress_word_ = 0;
  EFI_HANDLE handle_ = nullptr;
};
