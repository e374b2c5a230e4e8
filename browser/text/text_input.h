// The input object of the running text box, which its modal loop reads and the box's controls
// consume.
#pragma once

#include "browser/text/timer_object.h"

extern TIMER_OBJECT* gTextInput;

// Makes an input object for a box when none exists, and ends it (restoring the one before)
// when the scope ends; an input object that exists already is used as it is.
class TextInputScope {
 public:
  TextInputScope();
  TextInputScope(const TextInputScope&) = delete;
  TextInputScope& operator=(const TextInputScope&) = delete;
  ~TextInputScope();
  EFI_STATUS status() const { return status_; }

 private:
  TIMER_OBJECT* made_ = nullptr;
  TIMER_OBJECT* previous_ = nullptr;
  EFI_STATUS status_ = EFI_SUCCESS;
};
