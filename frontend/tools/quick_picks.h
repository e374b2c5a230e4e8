// The favourites (QuickPicks): the default set made from the setup tables, the stored set loaded
// at setup entry, and the window that F3 opens.
#pragma once

void AddDefaultQuickPicks();
void LoadQuickPicks();
void OpenQuickPicks();
