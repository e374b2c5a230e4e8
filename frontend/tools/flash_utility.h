// The firmware flash utility's entry, as the front end's start runs it for a flash-update or
// recovery boot.
#pragma once

void RunFlashUtility();
