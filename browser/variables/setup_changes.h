// What the changes made since setup was entered ask of leaving setup: whether a value changed,
// whether a save wrote something, and whether leaving resets the machine. Only this module
// writes the state; the engine's saves and the front end report what happened through the calls
// below, and every layer reads it through SetupChanges().
#pragma once

struct SETUP_CHANGES {
  // A setup value was written outside the exempt slots.
  bool settings_changed;
  // Leaving setup resets the machine: defaults were loaded, a save succeeded, or a changed
  // control asks for it.
  bool reset_required;
  // A save succeeded since setup was entered.
  bool saved_since_entry;
};

const SETUP_CHANGES& SetupChanges();

// A setup value outside the exempt slots was written.
void NoteSettingChanged();
// Leaving setup resets the machine.
void RequireReset();
// A save wrote something; `reset` asks for a reset on leaving as well.
void NoteSaved(bool reset);
// The unsaved changes were dropped: a reset stays due only when a save wrote something since
// setup was entered.
void DropUnsavedReset();
// What was saved no longer counts as saved (the user left without saving).
void ForgetSaves();
// Back to the state of a setup just entered: nothing changed, saved or due.
void ForgetSetupChanges();
