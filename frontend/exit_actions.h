// The Exit actions of the setup pages and the hot keys that ask a question: each is a thin
// opener of the confirm dialog with its question and action. The setup data marks a page's exit
// controls with an action code that EXIT_ACTION_TABLE turns into an opener.
#pragma once

#include <cstdint>

#include "browser/engine/front_end_services.h"
#include "browser/string_tokens.h"
#include "frontend/item_tree.h"
#include "frontend/message_box.h"
#include "frontend/string_tokens.h"

// The Exit actions that the engine's exit-action submenu runs; the last row's code has the low
// byte kExitActionTableEnd.
extern const EXIT_ACTION_TABLE gExitActionTable;
// The first row whose code's low byte matches, or null.
const EXIT_ACTION_ROW* FindExitAction(uint64_t code);

// The questions of the setup pages.
namespace exit_questions {
inline constexpr MESSAGE_RECORD kLoadPreviousValues =
    OwnMessage(kStrLoadPreviousValues, kStrLoadPreviousValuesQuestion);
inline constexpr MESSAGE_RECORD kLoadOptimizedDefaults =
    OwnMessage(kStrLoadOptimizedDefaults, kStrLoadOptimizedDefaultsQuestion);
inline constexpr MESSAGE_RECORD kSaveSetupValues =
    OwnMessage(kStrSaveSetupValues, kStrSaveQuestion);
inline constexpr MESSAGE_RECORD kSaveAndExit =
    OwnMessage(kStrSaveAndExitSetup, kStrSaveAndExitQuestion);
inline constexpr MESSAGE_RECORD kExitWithoutSaving =
    OwnMessage(kStrExitWithoutSaving, kStrExitWithoutSavingQuestion);
inline constexpr MESSAGE_RECORD kSaveAndReset =
    OwnMessage(kStrSaveAndReset, kStrSaveAndResetQuestion);
inline constexpr MESSAGE_RECORD kResetWithoutSaving =
    OwnMessage(kStrResetWithoutSaving, kStrResetWithoutSavingQuestion);
inline constexpr MESSAGE_RECORD kSaveUserDefaults =
    OwnMessage(kStrSaveUserDefaults, kStrSaveQuestion);
inline constexpr MESSAGE_RECORD kRestoreUserDefaults =
    OwnMessage(kStrRestoreUserDefaults, kStrRestoreUserDefaultsQuestion);
inline constexpr MESSAGE_RECORD kInvalidPassword = OwnMessage(kStrErrorTitle, kStrInvalidPassword);
inline constexpr MESSAGE_RECORD kClearOldPassword =
    OwnMessage(kStrWarningTitle, kStrClearOldPassword);
inline constexpr MESSAGE_RECORD kSecureBootShell = OwnMessage(kStrWarningTitle, 73);
inline constexpr MESSAGE_RECORD kInvalidInputRange =
    OwnMessage(kStrErrorTitle, kStrInvalidInputRange);
inline constexpr MESSAGE_RECORD kGeneralHelp = OwnMessage(kStrGeneralHelp, kStrKeyLegend);
inline constexpr MESSAGE_RECORD kNoValidFile = OwnMessage(kStrErrorTitle, kStrNoValidFile);
inline constexpr MESSAGE_RECORD kInvalidCurrentPassword =
    OwnMessage(kStrErrorTitle, kStrInvalidCurrentPassword);
}  // namespace exit_questions

// The openers (the engine calls the first three for a driver's action requests).
void ConfirmSaveAndExit();
void ConfirmExitWithoutSaving();
void ConfirmResetWithoutSaving();
void ConfirmSaveValues();
void ConfirmLoadPreviousValues();
void ConfirmLoadOptimizedDefaults();
void ConfirmSaveUserDefaults();
void ConfirmRestoreUserDefaults();

// The hot keys' handlers: F1, F2, F5, F10 and ESC.
void ShowGeneralHelp();
void OnLoadPreviousKey();
void OnLoadDefaultsKey();
void OnSaveExitKey();
void OnEscapeKey();

// A save asked for over the QX page takes the tuning profile its arrows chose; nothing of it
// reaches the settings before the save is confirmed.
void WriteQxTuningWhenReturningThere();
// Recomputes the values of the trees that show the engine's values: the main pages, the QX page,
// the fan window and the favourites, each that exists.
void RefreshSetupTrees();
