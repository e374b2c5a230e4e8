// The yes/no questions in front of a save, a discard or a load of defaults: a title and a text
// of the engine's own strings, asked through the POST-manager message box (which the front end
// replaces by its dialog while it runs).
#pragma once

#include "uefi/base.h"

struct CONFIRMATION {
  uint16_t title_token;
  uint16_t text_token;
};

inline constexpr CONFIRMATION kSaveAndResetQuestion = {43, 45};       // "Save & reset"
inline constexpr CONFIRMATION kLoadPreviousQuestion = {32, 33};       // "Load Previous Values"
inline constexpr CONFIRMATION kLoadOptimizedQuestion = {37, 39};      // "Load Optimized Defaults"
inline constexpr CONFIRMATION kExitWithoutSavingQuestion = {48, 49};  // "Exit Without Saving"

// True when the person answers with the first button; a box that cannot be shown refuses.
bool Confirm(const CONFIRMATION& question);
