#include "browser/variables/setup_changes.h"

namespace {

SETUP_CHANGES gSetupChanges = {};

}  // namespace

const SETUP_CHANGES& SetupChanges() { return gSetupChanges; }

void NoteSettingChanged() { gSetupChanges.settings_changed = true; }

void RequireReset() { gSetupChanges.reset_required = true; }

void NoteSaved(bool reset) {
  gSetupChanges.saved_since_entry = true;
  if (reset) gSetupChanges.reset_required = true;
}

void DropUnsavedReset() {
  gSetupChanges.reset_required = gSetupChanges.reset_required && gSetupChanges.saved_since_entry;
}

void ForgetSaves() { gSetupChanges.saved_since_entry = false; }

void ForgetSetupChanges() { gSetupChanges = {}; }
