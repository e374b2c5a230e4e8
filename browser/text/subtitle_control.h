// A block of wrapped read-only text: the message line of every message box. Its text is the
// prompt of its opcode, wrapped at its width and aligned in its rows.
#pragma once

#include "browser/text/text_object.h"
#include "browser/text/text_print.h"

struct SUBTITLE_CONTROL {
  CONTROL_BASE control;
  uint8_t alignment;  // TEXT_ALIGNMENT
  uint16_t lines_shown;
  CHAR16* blank_line;  // owned: `width` blanks
  uint16_t scroll_offset;
  uint8_t tick_countdown;
};

struct SUBTITLE_METHODS {
  CONTROL_METHODS control;
  EFI_STATUS (*set_alignment)(OBJECT_BASE* object, uint8_t alignment);
};

extern const SUBTITLE_METHODS gSubtitleControlMethods;

EFI_STATUS SubtitleCreate(OBJECT_BASE** object);
