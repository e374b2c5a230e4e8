// Moving values between the working cache and the stores: the save of every setting (with the
// boot, driver and legacy orders written back in their stored form), the discard that reads
// every store again, and the load of the optimal defaults. The front end's own save runs the same
// body.
#pragma once

#include "browser/variables/confirmation.h"
#include "browser/variables/variable_cache.h"

struct BOOT_OPTION;

// Signalled at the start and at the end of every save, and when a save writes a "BootOrder"
// that differs from the stored one. The board's drivers listen for them.
inline constexpr EFI_GUID BEFORE_SAVE_EVENT = {
    0xF7AE935C, 0xE0CF, 0x42C6, {0xA6, 0x34, 0xE9, 0x2D, 0x73, 0xAE, 0xB1, 0x07}};
inline constexpr EFI_GUID AFTER_SAVE_EVENT = {
    0xD84BEFF0, 0x159A, 0x4B60, {0x9A, 0xB9, 0xAC, 0x5C, 0x47, 0x4B, 0xD3, 0xB1}};
inline constexpr EFI_GUID BOOT_ORDER_CHANGED_EVENT = {
    0x1B6BC809, 0xC986, 0x4937, {0x93, 0x4F, 0x1E, 0xA5, 0x86, 0x22, 0xFE, 0x50}};

// The legacy group whose devices the legacy-priority page shows; slot 15 holds its count.
extern BOOT_OPTION* gCurrentBbsGroup;
void SetCurrentBbsGroup(BOOT_OPTION* group);
// Looks the group shown up again by its option number, after the boot options may have been
// enumerated anew; gCurrentBbsGroup is cleared when no option has that number any more.
BOOT_OPTION* RefindCurrentBbsGroup();

// Asks `question` first when given. Refused (nothing written, false) on no or when a no-submit
// condition holds. Every slot is written, one failure not stopping the others; the result is
// EFI_SUCCESS, the first failure's status, or EFI_ABORTED for a refusal. *written, when given,
// tells whether any slot reached its store, also when others failed.
EFI_STATUS SaveChanges(const CONFIRMATION* question, bool* written = nullptr);
// SaveChanges with "Save & reset". True when everything was saved; once anything was written,
// even by a save that failed part-way, a reset is required and the entry counts as saved, so
// that what reached the stores takes effect.
bool SaveChangesWithPrompt();
// The legacy part of the save: "LegacyDevOrder" and "DisabledDevs" from the cached order.
EFI_STATUS SaveLegacyDevOrder(VARIABLE_CACHE_ENTRY* entry);

// The language and the boot, driver and legacy orders are shown in another form than they are
// stored. These write one of them back, or take it back from its store, as the full save and
// discard do; a page save or discard uses them for its controls of those slots.
bool IsConvertedSlot(UINTN slot);
EFI_STATUS SaveConvertedSlot(UINTN slot);
EFI_STATUS DiscardConvertedSlot(UINTN slot);

// Reads every value from its store again and puts the stored language back. EFI_ABORTED when
// asked and declined.
EFI_STATUS DiscardChanges(bool ask);
bool DiscardChangesWithPrompt();

// Copies the defaults of every question into the working cache (an interactive question's owner
// is offered the default first). Asks `question` first when given.
void LoadOptimalDefaults(const VARIABLE_CACHE_ENTRY* defaults, const CONFIRMATION* question);
