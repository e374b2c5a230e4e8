#include "browser/engine/password_encoding.h"

#include <cstddef>

#include "browser/engine/build_settings.h"

void EncodePassword(CHAR16* text, UINTN size) {
  if (text == nullptr) return;
  const uint16_t multiplier = gBuildSettings->password_multiplier;
  for (UINTN i = 0; i < size / sizeof(CHAR16); ++i) {
    CHAR16 c = text[i];
    if (c >= u'a' && c <= u'z') c = static_cast<CHAR16>(c - u'a' + u'A');
    const uint16_t position = static_cast<uint16_t>(i + 1);
    text[i] = static_cast<CHAR16>(c ^ static_cast<uint16_t>(position * multiplier));
  }
}

namespace {

bool AllZero(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

}  // namespace

uint32_t PasswordStateOf(const uint8_t* record, UINTN size) {
  if (record == nullptr || size != sizeof(SETUP_PASSWORD_RECORD)) return 0;
  uint32_t state = 0;
  if (!AllZero(record + offsetof(SETUP_PASSWORD_RECORD, user_password), kPasswordFieldBytes)) {
    state |= kUserPasswordInstalled;
  }
  if (!AllZero(record + offsetof(SETUP_PASSWORD_RECORD, administrator_password),
               kPasswordFieldBytes)) {
    state |= kAdministratorPasswordInstalled;
  }
  return state;
}
