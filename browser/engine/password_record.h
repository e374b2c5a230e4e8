// The password record (variable slot 5): reading it and the state of its two passwords, and the
// encoded copy of a typed password that the checks compare with it.
#pragma once

#include "browser/engine/password_encoding.h"
#include "browser/lib/secret_buffer.h"
#include "browser/variables/setup_slots.h"
#include "uefi/base.h"

// A new pool copy of the record: from the working cache, else (no cached value of 81 bytes) from
// its store. Null when there is none; *size is the size read.
uint8_t* ReadPasswordVariable(UINTN* size);
// The same copy in a buffer that wipes itself; empty when there is none.
SecretBuffer ReadPasswordRecord();

// kUserPasswordInstalled and kAdministratorPasswordInstalled for an 81-byte record, else 0.
uint32_t GetPasswordState();

// A new pool copy of `size` bytes of `text`, encoded through HOOK_ENCODE_PASSWORD; an empty
// text is returned as it is.
CHAR16* CopyAndEncodePassword(CHAR16* text, UINTN size);
