// Short forms of the IFR that the board's pages repeat: settings with their defaults, the
// gray-out of a user-level session, and the hidden questions through which a row stands for a
// run-time list or an action of the setup utility.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "uefi/ifr_builder.h"

struct BOARD_OPTION {
  EFI_STRING_ID text;
  uint64_t value;
};

// A one-of of `size_flags` width whose option valued `default_value` is the default.
void OneOfSetting(IfrPackageBuilder& forms, const IFR_QUESTION& question,
                  std::initializer_list<BOARD_OPTION> options, uint64_t default_value,
                  uint8_t size_flags = EFI_IFR_NUMERIC_SIZE_1);
void CheckboxSetting(IfrPackageBuilder& forms, const IFR_QUESTION& question, bool on);
// A numeric with its standard default; the scope stays open for conditions inside it and is
// closed by the caller's End().
IfrPackageBuilder& OpenNumericSetting(IfrPackageBuilder& forms, const IFR_QUESTION& question,
                                      uint8_t size_flags, const IFR_NUMERIC_LIMITS& limits,
                                      uint64_t default_value);

// Opens a gray-out that holds while the session has user rights only (the "SystemAccess"
// variable says 1); End() closes it. The parse keeps no access bits, so the forms test it.
IfrPackageBuilder& GrayOutForUser(IfrPackageBuilder& forms);

// A question over the first 16 bits of a list or action store, suppressed always: the
// conditions of the rows below name it.
void CarrierQuestion(IfrPackageBuilder& forms, EFI_QUESTION_ID id, EFI_VARSTORE_ID store,
                     EFI_STRING_ID prompt);
// Opens the condition of a list template: the setup utility repeats the row once per entry of
// the list that `list` carries. End() closes it.
IfrPackageBuilder& OpenListTemplate(IfrPackageBuilder& forms, EFI_QUESTION_ID list);
// A row that runs the setup utility's action `action` of the store that `carrier` names: a
// submenu to its own form under a suppress-if that never holds.
void ActionRow(IfrPackageBuilder& forms, EFI_QUESTION_ID carrier, uint16_t action,
               EFI_FORM_ID own_form, EFI_STRING_ID prompt, EFI_STRING_ID help);
