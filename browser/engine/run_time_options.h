// One-of controls whose options no form set can list when it is built: a position of the boot
// order, of the driver order or of the shown legacy group's device order, and the language.
// When the front end builds such a control's item, its IFR is copied with one option per
// current choice and the control is pointed at the copy. Boot and driver option names keep
// their string tokens between builds while nothing changed.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "uefi/hii_package.h"

// Each gives EFI_NOT_FOUND when the question has no option to copy (or the legacy builder no
// current group), EFI_INVALID_PARAMETER for a control without a question, EFI_OUT_OF_RESOURCES.
// The default flag marks the option at `position` of the option table.
EFI_STATUS BuildBootOrderOptions(CONTROL_RECORD* control, UINTN position);
EFI_STATUS BuildDriverOrderOptions(CONTROL_RECORD* control, UINTN position);
EFI_STATUS BuildLegacyOrderOptions(CONTROL_RECORD* control, UINTN position);
// One option per language of the list, valued by its index; the control moves to the engine's
// own package, with its prompt and help copied there.
EFI_STATUS BuildLanguageOptions(CONTROL_RECORD* control);

// The string token of a boot (driver) option's name in the package of `handle`: the cached one
// while no setting changed and its text still reads, rewritten when the name changed, else a new
// string. kStringWriteFailed when no string could be written.
EFI_STRING_ID GetBootOptionToken(EFI_HII_HANDLE handle, UINTN option_index);
EFI_STRING_ID GetDriverOptionToken(EFI_HII_HANDLE handle, UINTN option_index);

// Frees the IFR copies and the token caches (at the engine's clean-up).
void FreeRunTimeOptions();
