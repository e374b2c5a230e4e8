#include "browser/text/text_input.h"

TIMER_OBJECT* gTextInput = nullptr;

TextInputScope::TextInputScope() : previous_(gTextInput) {
  if (gTextInput != nullptr) return;
  status_ = CreateTimerObject(&made_);
  if (!EFI_ERROR(status_)) gTextInput = made_;
}

TextInputScope::~TextInputScope() {
  if (made_ == nullptr) return;
  DestroyTimerObject(made_);
  gTextInput = previous_;
}
