// The Exit actions of the setup pages and the hot keys that ask a question: each is a thin
// opener of the confirm dialog with its question and action. The setup data marks a page's exit
// controls with an action code that EXIT_ACTION_TABLE turns into an opener.
#pragma once

#include <cstdint>

#include "browser/engine/front_end_services.h"
#include "frontend/item_tree.h"
#include "frontend/message_box.h"

// The Exit actions that the engine's exit-action submenu runs; the last row's code has the low
// byte kExitActionTableEnd.
extern const EXIT_ACTION_TABLE gExitActionTable;
// The first row whose code's low byte matches, or null.
const EXIT_ACTION_ROW* FindExitAction(uint64_t code);

// The questions of the setup pages.
namespace exit_questions {
inline constexpr MESSAGE_RECORD kLoadPreviousValues = OwnMessage(32, 33);
inline constexpr MESSAGE_RECORD kLoadOptimizedDefaults = OwnMessage(37, 39);
inline constexpr MESSAGE_RECORD kSaveSetupValues = OwnMessage(46, 47);
inline constexpr MESSAGE_RECORD kSaveAndExit = OwnMessage(40, 42);
inline constexpr MESSAGE_RECORD kExitWithoutSaving = OwnMessage(48, 49);
inline constexpr MESSAGE_RECORD kSaveAndReset = OwnMessage(43, 45);
inline constexpr MESSAGE_RECORD kResetWithoutSaving = OwnMessage(50, 51);
inline constexpr MESSAGE_RECORD kSaveUserDefaults = OwnMessage(52, 47);
inline constexpr MESSAGE_RECORD kRestoreUserDefaults = OwnMessage(53, 54);
inline constexpr MESSAGE_RECORD kInvalidPassword = OwnMessage(71, 20);
inline constexpr MESSAGE_RECORD kClearOldPassword = OwnMessage(72, 70);
inline constexpr MESSAGE_RECORD kSecureBootShell = OwnMessage(72, 73);
inline constexpr MESSAGE_RECORD kInvalidInputRange = OwnMessage(71, 74);
inline constexpr MESSAGE_RECORD kGeneralHelp = OwnMessage(177, 178);
inline constexpr MESSAGE_RECORD kNoValidFile = OwnMessage(71, 176);
inline constexpr MESSAGE_RECORD kInvalidCurrentPassword = OwnMessage(71, 175);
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
