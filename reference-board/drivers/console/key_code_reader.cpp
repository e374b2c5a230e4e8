#include "reference-board/drivers/console/key_code_reader.h"

#include "reference-board/common/board_log.h"
#include "reference-board/common/raised_tpl.h"
#include "reference-board/drivers/console/console_lock.h"
#include "uefi/key_code.h"
#include "uefi/simple_text.h"

namespace {

// Keys typed ahead of the reader; more are dropped, as a keyboard's own buffer drops them.
constexpr size_t kQueueCapacity = 32;

// A notification matches one key. These ranges hold every key a console keyboard produces:
// control characters (Ctrl+letter, Backspace, Tab, Enter), printable ASCII, and the cursor, edit,
// function and Esc keys, which have scan codes 1 to 0x17. A shift state of 0 matches any shift.
constexpr CHAR16 kFirstWatchedCharacter = 0x01;
constexpr CHAR16 kLastWatchedCharacter = 0x7E;
constexpr uint16_t kWatchedScanCodes[] = {SCAN_PAUSE};
// Reading the firmware's buffer dearly costs under emulation (tens of milliseconds a read), so
// without a notified key it is emptied only on every so many reads, for the keys that no
// notification watches.
constexpr uint32_t kReadsPerIdleDrop = 8;

struct KEY_QUEUE {
  KEY_CODE_RECORD keys[kQueueCapacity];
  size_t first = 0;
  size_t count = 0;
};

EFI_BOOT_SERVICES* gKeyBootServices = nullptr;
EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* gInputEx = nullptr;
KEY_QUEUE gKeys;
// Keys notified since the firmware's buffer was last emptied, and reads since then.
size_t gKeysSinceDrop = 0;
uint32_t gReadsSinceDrop = 0;

KEY_CODE_RECORD RecordOf(const EFI_KEY_DATA& key) {
  KEY_CODE_RECORD record = {};
  record.scan_code = key.key.scan_code;
  record.unicode_char = key.key.unicode_char;
  record.shift_state = key.key_state.key_shift_state;
  record.toggle_state = key.key_state.key_toggle_state;
  return record;
}

void ClearQueue() {
  RaisedTpl queue_held(gKeyBootServices, TPL_NOTIFY);
  gKeys.first = 0;
  gKeys.count = 0;
}

void QueueKey(const EFI_KEY_DATA& key) {
  RaisedTpl queue_held(gKeyBootServices, TPL_NOTIFY);
  if (ConsoleInputLocked()) {
    TypeWhileLocked(key);
  } else if (gKeys.count < kQueueCapacity) {
    gKeys.keys[(gKeys.first + gKeys.count) % kQueueCapacity] = RecordOf(key);
    ++gKeys.count;
  }
}

// Runs at TPL_CALLBACK, once for each key pressed.
EFI_STATUS EFIAPI OnKeystroke(EFI_KEY_DATA* key) {
  if (key == nullptr) return EFI_INVALID_PARAMETER;
  ++gKeysSinceDrop;
  QueueKey(*key);
  return EFI_SUCCESS;
}

// The firmware keeps each key in its own buffer as well; every one of them has reached the queue
// through its notification already. Emptying that buffer keeps the keys that setup used from
// reaching the program booted next.
void DropFirmwareKeys() {
  EFI_TPL caller = gKeyBootServices->raise_tpl(TPL_HIGH_LEVEL);
  gKeyBootServices->restore_tpl(caller);
  if (caller != TPL_APPLICATION) return;
  {
    RaisedTpl counts_held(gKeyBootServices, TPL_NOTIFY);
    if (gKeysSinceDrop == 0 && ++gReadsSinceDrop < kReadsPerIdleDrop) return;
    gKeysSinceDrop = 0;
    gReadsSinceDrop = 0;
  }
  EFI_KEY_DATA key;
  while (!EFI_ERROR(gInputEx->read_key_stroke_ex(gInputEx, &key))) {
  }
}

EFI_STATUS EFIAPI Reset(KEY_CODE_PROTOCOL* self, BOOLEAN extended_verification) {
  ClearQueue();
  return gInputEx->reset(gInputEx, extended_verification);
}

EFI_STATUS EFIAPI ReadKey(KEY_CODE_PROTOCOL* self, KEY_CODE_RECORD* key) {
  if (key == nullptr) return EFI_INVALID_PARAMETER;
  DropFirmwareKeys();
  RaisedTpl queue_held(gKeyBootServices, TPL_NOTIFY);
  if (gKeys.count == 0) return EFI_NOT_READY;
  *key = gKeys.keys[gKeys.first];
  gKeys.first = (gKeys.first + 1) % kQueueCapacity;
  --gKeys.count;
  return EFI_SUCCESS;
}

void EFIAPI CheckForKey(EFI_EVENT event, void* context) {
  if (gKeys.count > 0) gKeyBootServices->signal_event(event);
}

KEY_CODE_PROTOCOL gKeyCode = {Reset, ReadKey, nullptr};

// Registers the notification for one key; false when the firmware refuses it.
bool WatchKey(uint16_t scan_code, CHAR16 character) {
  EFI_KEY_DATA key = {};
  key.key.scan_code = scan_code;
  key.key.unicode_char = character;
  void* handle = nullptr;
  return !EFI_ERROR(gInputEx->register_key_notify(gInputEx, &key, OnKeystroke, &handle));
}

size_t WatchEveryKey() {
  size_t watched = 0;
  for (CHAR16 character = kFirstWatchedCharacter; character <= kLastWatchedCharacter; ++character) {
    watched += WatchKey(SCAN_NULL, character);
  }
  for (uint16_t scan_code = SCAN_UP; scan_code <= SCAN_ESC; ++scan_code) {
    watched += WatchKey(scan_code, CHAR_NULL);
  }
  for (uint16_t scan_code : kWatchedScanCodes) watched += WatchKey(scan_code, CHAR_NULL);
  return watched;
}

}  // namespace

void TypeKey(const EFI_INPUT_KEY& key) {
  if (gKeyBootServices == nullptr) return;
  EFI_KEY_DATA data = {};
  data.key = key;
  QueueKey(data);
}

EFI_STATUS StartKeyCode(EFI_SYSTEM_TABLE* system_table) {
  EFI_BOOT_SERVICES* boot_services = system_table->boot_services;
  gKeyBootServices = boot_services;
  EFI_STATUS status = boot_services->handle_protocol(system_table->console_in_handle,
                                                     &kSimpleTextInputExProtocolGuid,
                                                     reinterpret_cast<void**>(&gInputEx));
  if (EFI_ERROR(status)) {
    BoardLog("key code: the console input has no Input Ex (0x%llx)",
             static_cast<unsigned long long>(status));
    return status;
  }
  status = boot_services->create_event(EVT_NOTIFY_WAIT, TPL_NOTIFY, CheckForKey, nullptr,
                                       &gKeyCode.wait_for_key);
  if (EFI_ERROR(status)) return status;
  const size_t watched = WatchEveryKey();
  if (watched == 0) return EFI_UNSUPPORTED;

  EFI_HANDLE console_in = system_table->console_in_handle;
  status = boot_services->install_protocol_interface(&console_in, &kKeyCodeProtocolGuid,
                                                     EFI_NATIVE_INTERFACE, &gKeyCode);
  if (EFI_ERROR(status)) return status;
  EFI_HANDLE console_out = system_table->console_out_handle;
  if (console_out != nullptr && console_out != console_in) {
    status = boot_services->install_protocol_interface(&console_out, &kKeyCodeProtocolGuid,
                                                       EFI_NATIVE_INTERFACE, &gKeyCode);
    if (EFI_ERROR(status)) return status;
  }
  BoardLog("key-code protocol on the console input and output handles, %zu keys watched", watched);
  return EFI_SUCCESS;
}
