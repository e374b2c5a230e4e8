// The board's key-code protocol over the fake console's keyboard: the keys a test presses on the
// console, read one per call as the key-code records of the board's driver.
#pragma once

#include "tests/fake/bound_protocol.h"
#include "tests/fake/console.h"
#include "uefi/key_code.h"

class KeyCodeOverConsole {
 public:
  explicit KeyCodeOverConsole(FakeConsole& console)
      : console_(console), protocol_{{Reset, ReadKey, console.InputEx()->wait_for_key_ex}, this} {}
  KEY_CODE_PROTOCOL* Protocol() { return &protocol_.protocol; }

 private:
  // The board's reset empties its queue of typed-ahead keys.
  static EFI_STATUS EFIAPI Reset(KEY_CODE_PROTOCOL* self, BOOLEAN) {
    OwnerOf<KeyCodeOverConsole>(self).console_.DropKeys();
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI ReadKey(KEY_CODE_PROTOCOL* self, KEY_CODE_RECORD* key) {
    FakeConsole& console = OwnerOf<KeyCodeOverConsole>(self).console_;
    EFI_KEY_DATA data = {};
    const EFI_STATUS status = console.ReadKey(&data, true);
    if (EFI_ERROR(status)) return status;
    *key = {};
    key->scan_code = data.key.scan_code;
    key->unicode_char = data.key.unicode_char;
    key->shift_state = data.key_state.key_shift_state;
    key->toggle_state = data.key_state.key_toggle_state;
    return EFI_SUCCESS;
  }

  FakeConsole& console_;
  BOUND_PROTOCOL<KEY_CODE_PROTOCOL, KeyCodeOverConsole> protocol_;
};
