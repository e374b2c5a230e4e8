// The record through which a text-mode control reports a change to its callback. One shared
// record per kind; the control fills it before each call.
#pragma once

#include "uefi/base.h"

enum CONTROL_CALLBACK_KIND : uint32_t {
  kCallbackSubmenu = 1,
  kCallbackValue = 2,
  kCallbackMessageChoice = 3,
  kCallbackPassword = 7,
  kCallbackPageMenu = 8,
};

struct CONTROL_CALLBACK_DATA {
  uint32_t kind;  // CONTROL_CALLBACK_KIND
  uint32_t size;
  uint32_t slot_or_page;
  uint16_t offset;
  uint8_t choice;  // the chosen button of a message box
  uint32_t byte_count;
  void* value;
};
