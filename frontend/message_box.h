// The front end's message box: a title, a text and Ok, Ok and Cancel, or Yes and No. It has no
// window of its own: it fills the shared confirm dialog and runs a modal loop until a button
// answers. While the front end runs, the POST manager's message box is this one, so the boxes of
// the engine and of other drivers appear as the front end's dialogs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

// What a dialog shows: a title and a text, as string tokens of a package.
struct MESSAGE_RECORD {
  uint16_t reserved;
  uint16_t title_token;
  uint64_t hii_handle;  // all ones: the driver's own package (every record of the front end)
  uint16_t text_token;
};
static_assert(offsetof(MESSAGE_RECORD, title_token) == 2);
static_assert(offsetof(MESSAGE_RECORD, hii_handle) == 8);
static_assert(offsetof(MESSAGE_RECORD, text_token) == 16);

inline constexpr uint64_t kOwnPackageHandle = ~uint64_t{0};

// A record of the driver's own package.
constexpr MESSAGE_RECORD OwnMessage(uint16_t title_token, uint16_t text_token) {
  return {0, title_token, kOwnPackageHandle, text_token};
}

enum MessageBoxType : uint8_t {
  kMessageBoxOk = 1,
  kMessageBoxOkCancel = 2,  // also any other value but 1 and 3
  kMessageBoxYesNo = 3,
};

// The answer of a box: Ok or Yes, else Cancel, No or closed some other way.
enum MessageBoxAnswer : uint32_t {
  kAnswerYes = 0,
  kAnswerNo = 1,
};

// kAnswerNo while a box is open; the button that closes it writes the answer.
extern uint32_t gMessageBoxResult;

// Shows the box and returns the answer once it closes. The tree and focus item that were current
// when it opened are shown again.
uint32_t ShowMessageBox(MESSAGE_RECORD record, uint8_t type);

// The same with the title token and a text that the box writes into its own reused token. The
// answer goes to `result` when given; always EFI_SUCCESS.
EFI_STATUS ShowMessageText(uint16_t title_token, const CHAR16* text, uint8_t type, uint8_t* result);
// The same with both tokens given.
EFI_STATUS ShowMessageTokens(uint16_t title_token, uint16_t text_token, uint8_t type,
                             uint8_t* result);
// The same with both texts given: the POST manager's message box while the front end runs.
EFI_STATUS EFIAPI ShowMessageStrings(const CHAR16* title, const CHAR16* text, uint8_t type,
                                     uint8_t* result);
