// The task priority raised for a scope: the constructor raises it, the destructor restores the
// level it found, so no return path can leave the priority raised.
#pragma once

#include "browser/lib/firmware_services.h"

class RaisedTpl {
 public:
  explicit RaisedTpl(EFI_TPL level) : previous_(gBootServices->raise_tpl(level)) {}
  RaisedTpl(const RaisedTpl&) = delete;
  RaisedTpl& operator=(const RaisedTpl&) = delete;
  ~RaisedTpl() { gBootServices->restore_tpl(previous_); }

  EFI_TPL Previous() const { return previous_; }

 private:
  EFI_TPL previous_;
};
