// Which class makes the text-mode control of a question kind, and which frame handler hears of
// its changes: the control map, read by the frame when it lays out a page.
#pragma once

#include "browser/text/control_callback_data.h"
#include "browser/text/text_object.h"

struct CONTROL_MAP_ENTRY {
  uint16_t control_type;  // CONTROL_TYPE; 0 ends the table
  const void* methods;    // the class's method table, whose first slot is its Create
  uint8_t callback_flag;  // the frame attaches `callback` after Create
  TEXT_CALLBACK callback;
  CONTROL_CALLBACK_DATA* context;
};

extern const CONTROL_MAP_ENTRY ControlMap[];

// The row of a control type, or null.
const CONTROL_MAP_ENTRY* FindControlMapEntry(uint16_t control_type);

// The frame's handlers of the controls' reports.
void OnPageMenuReport(void* owner, OBJECT_BASE* control, void* data);
void OnSubmenuReport(void* owner, OBJECT_BASE* control, void* data);
void OnValueReport(void* owner, OBJECT_BASE* control, void* data);
void OnPasswordReport(void* owner, OBJECT_BASE* control, void* data);
void OnNothingToReport(void* owner, OBJECT_BASE* control, void* data);
