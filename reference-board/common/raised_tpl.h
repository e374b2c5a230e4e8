// Raises the task priority for the life of the object, so that a notification at or below that
// level cannot run in between; the destructor restores the caller's level.
#pragma once

#include "uefi/system_table.h"

class RaisedTpl {
 public:
  RaisedTpl(EFI_BOOT_SERVICES* boot_services, EFI_TPL level)
      : boot_services_(boot_services), previous_(boot_services->raise_tpl(level)) {}
  ~RaisedTpl() { boot_services_->restore_tpl(previous_); }
  RaisedTpl(const RaisedTpl&) = delete;
  RaisedTpl& operator=(const RaisedTpl&) = delete;

  // The level the caller ran at.
  EFI_TPL Previous() const { return previous_; }

 private:
  EFI_BOOT_SERVICES* boot_services_;
  EFI_TPL previous_;
};
