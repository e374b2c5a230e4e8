#include "browser/engine/password_record.h"

#include <cstring>

#include "browser/engine/setup_data.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "browser/variables/variable_cache.h"

namespace {

uint8_t* CopyOf(const void* bytes, UINTN size) {
  auto* copy = static_cast<uint8_t*>(AllocatePoolBuffer(size));
  if (copy != nullptr) std::memcpy(copy, bytes, size);
  return copy;
}

}  // namespace

uint8_t* ReadPasswordVariable(UINTN* size) {
  *size = 0;
  if (VariableCount() <= kPasswordSlot) return nullptr;
  if (gVariableCache != nullptr && gVariableCacheCount > kPasswordSlot) {
    const VARIABLE_CACHE_ENTRY& cached = gVariableCache[kPasswordSlot];
    if (cached.buffer != nullptr && cached.size == sizeof(SETUP_PASSWORD_RECORD)) {
      *size = cached.size;
      return CopyOf(cached.buffer, cached.size);
    }
  }
  const VARIABLE_RECORD* record = GetVariableRecord(kPasswordSlot);
  return static_cast<uint8_t*>(ReadNvramVariable(record->name, &record->guid, nullptr, size));
}

SecretBuffer ReadPasswordRecord() {
  UINTN size = 0;
  SecretBuffer record;
  record.Adopt(ReadPasswordVariable(&size), size);
  return record;
}

uint32_t GetPasswordState() {
  const SecretBuffer record = ReadPasswordRecord();
  return PasswordStateOf(record.Data(), record.Size());
}

CHAR16* CopyAndEncodePassword(CHAR16* text, UINTN size) {
  if (text == nullptr || text[0] == 0) return text;
  auto* copy = reinterpret_cast<CHAR16*>(CopyOf(text, size));
  if (copy == nullptr) return nullptr;
  CallHookWithTwoArguments(HOOK_ENCODE_PASSWORD, HookEntry<EncodePassword>,
                           reinterpret_cast<UINTN>(copy), size);
  return copy;
}
