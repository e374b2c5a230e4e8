// POST's answers to what the engine asks of it: the text colours and geometry, the console
// notifications, SendForm's preparation and the interfaces the entry installs
// (browser/engine/post_services.h), and the boots, legacy groups, drives and health drivers of
// the special submenus (browser/engine/submenu_action_services.h), the boot-option model's look-ups
// and legacy orders, and the drives' password questions. The driver installs the tables at entry;
// its hook table names some of the same functions.
#pragma once

#include "browser/engine/post_services.h"

void InstallPostServices();

// The built-in colour set of the text-mode screens. Fills each requested byte.
EFI_STATUS GetPostColours(POST_COLOUR_REQUEST* request);
// The POST message window's geometry.
void InitPostTextGeometry();
// Arms the protocol-arrival notifications of the consoles. On failure nothing stays armed.
EFI_STATUS RegisterConsoleNotifications();
// Undoes what POST set up at driver entry. Safe to call at any time.
void ReleasePostServices();
// Sets up the POST screen and its input for SendForm; nothing when the screen is up already.
void PreparePostForSendForm();
// Stops and closes the POST hot-key poll.
void ClosePostKeyTimer();
