/*
 * Serves queued key records through a protocol table whose functions find their object with
 * OwnerOf.
 */
#include "tests/fake/key_code.h"

namespace {

EFI_STATUS EFIAPI Reset(KEY_CODE_PROTOCOL* self, BOOLEAN extended_verification) {
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ReadKey(KEY_CODE_PROTOCOL* self, KEY_CODE_RECORD* key) {
  return OwnerOf<FakeKeyCode>(self).ReadKey(key);
}

}  // namespace

// The :: is needed: a plain ReadKey here would name the member function.
FakeKeyCode::FakeKeyCode() : key_code_{{Reset, ::ReadKey, nullptr}, this} {}

EFI_STATUS FakeKeyCode::ReadKey(KEY_CODE_RECORD* key) {
  if (key == nullptr) return EFI_INVALID_PARAMETER;
  // With no key waiting, the caller's record is left untouched.
  if (keys_.empty()) return EFI_NOT_READY;
  *key = keys_.front();
  keys_.pop_front();
  return EFI_SUCCESS;
}
