// The board's key-code protocol in the fake firmware: keys that a test presses wait in a queue
// and are read one per call, as the board's keyboard driver reports them.
#pragma once

#include <deque>

#include "tests/fake/bound_protocol.h"
#include "uefi/key_code.h"

class FakeKeyCode {
 public:
  FakeKeyCode();
  FakeKeyCode(const FakeKeyCode&) = delete;
  FakeKeyCode& operator=(const FakeKeyCode&) = delete;

  KEY_CODE_PROTOCOL* Protocol() { return &key_code_.protocol; }
  void Press(const KEY_CODE_RECORD& key) { keys_.push_back(key); }
  size_t PendingKeys() const { return keys_.size(); }

  EFI_STATUS ReadKey(KEY_CODE_RECORD* key);

 private:
  BOUND_PROTOCOL<KEY_CODE_PROTOCOL, FakeKeyCode> key_code_;
  std::deque<KEY_CODE_RECORD> keys_;
};
