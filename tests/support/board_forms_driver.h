// The reference board's forms driver as the tests that enter setup on the board need it: a driver
// handle with a vendor device path and a configuration access that stores nothing, under which
// the board's package list is published. Also what a person sees of a view tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uefi/base.h"
#include "uefi/hii_config_access.h"
#include "uefi/system_table.h"

class CView;

class BoardFormsDriver {
 public:
  static constexpr EFI_GUID kDefaultVendor = {7, 7, 7, {7}};

  // Installs the handle and publishes the board's forms with the built strings package in
  // `strings_file`. False when a step is refused.
  bool Install(EFI_BOOT_SERVICES* boot_services, const char* strings_file,
               const EFI_GUID& vendor = kDefaultVendor);

  EFI_HANDLE Driver() const { return driver_; }
  EFI_HII_HANDLE Handle() const { return hii_; }

 private:
  EFI_HII_CONFIG_ACCESS_PROTOCOL access_{};
  std::vector<uint8_t> path_;
  EFI_HANDLE driver_ = nullptr;
  EFI_HII_HANDLE hii_ = nullptr;
};

// The bytes of a file, none when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const char* path);

// The texts that the visible text elements below `view` show, in tree order.
std::vector<std::u16string> ShownTexts(const CView* view);
// True when the view and every view above it are visible.
bool IsShown(const CView* view);
