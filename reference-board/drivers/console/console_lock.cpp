/*
 * Keeps a screen mode and a pass phrase lock in gConsole and offers both through the console
 * control protocol. LockStdIn stores the phrase and sets the lock; from then on the key queue
 * passes keystrokes to TypeWhileLocked, which collects them and lifts the lock when Enter follows
 * a matching phrase. StartConsoleControl has to run first, since GetMode, SetMode and LockStdIn
 * reach the firmware through the system table it saves.
 */
#include "reference-board/drivers/console/console_lock.h"

#include <algorithm>
#include <span>

#include "reference-board/common/board_log.h"
#include "reference-board/common/raised_tpl.h"
#include "uefi/console_control.h"
#include "uefi/graphics_output.h"

namespace {

// Longest pass phrase a caller may lock with; the product's is 11 characters.
constexpr size_t kPassPhraseCapacity = 32;

struct CONSOLE_STATE {
  EFI_CONSOLE_CONTROL_SCREEN_MODE mode = EfiConsoleControlScreenText;
  bool locked = false;
  CHAR16 phrase[kPassPhraseCapacity] = {};
  size_t phrase_length = 0;
  CHAR16 typed[kPassPhraseCapacity] = {};
  size_t typed_length = 0;
  bool typed_too_long = false;
};

EFI_SYSTEM_TABLE* gConsoleSystemTable = nullptr;
CONSOLE_STATE gConsole;

std::span<const CHAR16> Phrase() { return {gConsole.phrase, gConsole.phrase_length}; }
std::span<const CHAR16> Typed() { return {gConsole.typed, gConsole.typed_length}; }

bool Same(std::span<const CHAR16> a, std::span<const CHAR16> b) {
  // The four-iterator std::equal also compares lengths, so a prefix such as "abc" does not match
  // "abcd".
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// The length of `text` when it is a usable pass phrase, 0 otherwise.
size_t PassPhraseLength(const CHAR16* text) {
  // The scan looks at no more than 33 characters: 32 followed by a null give 32, while a 33rd
  // non-null character takes length to 33 and the result to 0.
  size_t length = 0;
  while (length <= kPassPhraseCapacity && text[length] != u'\0') ++length;
  return length <= kPassPhraseCapacity ? length : 0;
}

void ForgetTyped() {
  std::fill(std::begin(gConsole.typed), std::end(gConsole.typed), u'\0');
  gConsole.typed_length = 0;
  gConsole.typed_too_long = false;
}

EFI_STATUS EFIAPI GetMode(EFI_CONSOLE_CONTROL_PROTOCOL* self, EFI_CONSOLE_CONTROL_SCREEN_MODE* mode,
                          BOOLEAN* graphics_exists, BOOLEAN* std_in_locked) {
  if (mode != nullptr) *mode = gConsole.mode;
  if (graphics_exists != nullptr) {
    void* graphics = nullptr;
    *graphics_exists = !EFI_ERROR(gConsoleSystemTable->boot_services->locate_protocol(
        &kGraphicsOutputProtocolGuid, nullptr, &graphics));
  }
  if (std_in_locked != nullptr) *std_in_locked = gConsole.locked;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetMode(EFI_CONSOLE_CONTROL_PROTOCOL* self,
                          EFI_CONSOLE_CONTROL_SCREEN_MODE mode) {
  if (mode >= EfiConsoleControlScreenMaxValue) return EFI_INVALID_PARAMETER;
  if (mode == gConsole.mode) return EFI_SUCCESS;
  gConsole.mode = mode;
  // The text console shares the frame buffer; its blinking cursor must not mark a picture.
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* text_out = gConsoleSystemTable->con_out;
  if (text_out != nullptr && mode == EfiConsoleControlScreenGraphics) {
    text_out->enable_cursor(text_out, 0);
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI LockStdIn(EFI_CONSOLE_CONTROL_PROTOCOL* self, const CHAR16* pass_phrase) {
  if (pass_phrase == nullptr) return EFI_INVALID_PARAMETER;
  const size_t length = PassPhraseLength(pass_phrase);
  if (length == 0) return EFI_INVALID_PARAMETER;
  const std::span<const CHAR16> requested(pass_phrase, length);
  // Keystroke notifications run at TPL_CALLBACK, so raising to TPL_NOTIFY keeps one from being
  // matched against a half-copied phrase.
  RaisedTpl keys_held(gConsoleSystemTable->boot_services, TPL_NOTIFY);
  if (gConsole.locked) {
    // Locking again with the same phrase keeps the lock; another phrase may not take it over.
    return Same(requested, Phrase()) ? EFI_SUCCESS : EFI_ACCESS_DENIED;
  }
  std::copy(requested.begin(), requested.end(), gConsole.phrase);
  gConsole.phrase_length = length;
  ForgetTyped();
  gConsole.locked = true;
  BoardLog("console input locked");
  return EFI_SUCCESS;
}

EFI_CONSOLE_CONTROL_PROTOCOL gConsoleControl = {GetMode, SetMode, LockStdIn};

}  // namespace

EFI_STATUS StartConsoleControl(EFI_SYSTEM_TABLE* system_table) {
  gConsoleSystemTable = system_table;
  EFI_HANDLE handle = nullptr;
  return system_table->boot_services->install_protocol_interface(
      &handle, &kConsoleControlProtocolGuid, EFI_NATIVE_INTERFACE, &gConsoleControl);
}

bool ConsoleInputLocked() { return gConsole.locked; }

// Relies on the caller to hold TPL_NOTIFY, as QueueKey does, because it edits the typed buffer
// without raising the level itself.
void TypeWhileLocked(const EFI_KEY_DATA& key) {
  const CHAR16 character = key.key.unicode_char;
  if (character == CHAR_CARRIAGE_RETURN) {
    // The stored phrase is never empty while locked, so Enter alone cannot unlock.
    if (!gConsole.typed_too_long && Same(Typed(), Phrase())) {
      gConsole.locked = false;
      BoardLog("console input unlocked");
    }
    // Each Enter starts a new attempt, whether or not the last one matched.
    ForgetTyped();
  } else if (character == CHAR_BACKSPACE) {
    if (gConsole.typed_length > 0) gConsole.typed[--gConsole.typed_length] = u'\0';
  } else if (character >= u' ') {
    if (gConsole.typed_length == kPassPhraseCapacity) {
      // An overlong entry is marked rather than cut; otherwise its first 32 characters could match
      // a 32-character phrase. Backspace does not clear the mark, Enter does.
      gConsole.typed_too_long = true;
    } else {
      gConsole.typed[gConsole.typed_length++] = character;
    }
  }
}
