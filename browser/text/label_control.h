// The label statement of a text-mode page: one prompt line that Enter reports to the frame.
#pragma once

#include "browser/text/page_control.h"

struct LABEL_CONTROL {
  CONTROL_BASE control;
  uint8_t selected_foreground;
  uint8_t selected_background;
};

extern const CONTROL_METHODS gLabelControlMethods;

EFI_STATUS LabelCreate(OBJECT_BASE** object);
