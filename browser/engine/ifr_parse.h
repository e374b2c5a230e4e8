// The forms parser: turns the forms package of a form set into page, control and variable
// records of the same layout as the setup data's, appended to the working builders, so that
// everything downstream reads one kind of table. A package is checked whole before anything of
// it is used; a malformed one adds nothing.
#pragma once

#include "browser/engine/registration_state.h"
#include "browser/engine/setup_data_records.h"

// The checkbox kind that a vendor marks with an EFI_IFR_GUID_OP of this GUID in its scope.
inline constexpr EFI_GUID kVendorCheckboxGuid = {
    0x7fde1bf0, 0xd936, 0x4e50, {0xae, 0xf6, 0x56, 0xa1, 0x6d, 0x46, 0x1c, 0xb6}};
inline constexpr uint16_t kManufacturingDefaultId = 0x20;
inline constexpr uint16_t kMaxPageControls = 0xFFFE;

// Parses the entry's package into the builders and marks the entry parsed. EFI_UNSUPPORTED for
// a package that is not a forms package, EFI_VOLUME_CORRUPTED for a malformed one, EFI_ABORTED
// for a form set of another class or the driver-health form set, EFI_INVALID_PARAMETER for a
// form map without a method, EFI_OUT_OF_RESOURCES.
EFI_STATUS ParseFormSet(FORMSET_ENTRY* entry);

// A control of the setup data bound to its live form set (its question pointer now points into
// the package, which ends at `end`): a checkbox takes the kind that its scope gives it, and a
// control with a refresh group gets the group's event, as a parsed one does. A group whose event
// cannot be made leaves the control without it.
void BindBuiltControl(CONTROL_RECORD* control, const uint8_t* end);

// Copies a typed IFR value from `value` (which lies inside `op`) into `out` and sets *width:
// the type's width, the caller's width for buffers and references, the constant of a nested
// EFI_IFR_VALUE_OP for EFI_IFR_TYPE_OTHER, else 0 and a zero byte. `out` holds `capacity` bytes.
void ReadIfrValue(uint8_t type, const uint8_t* value, UINTN* width, uint8_t* out, UINTN capacity,
                  const uint8_t* op);

// Re-reads the values of controls whose refresh event fired. The events only queue; the loop
// that shows setup calls this between passes, never while the tables change.
void ProcessPendingRefreshes();
// Forgets the refreshes not yet run: for the closing of the refresh events.
void DropPendingRefreshes();
