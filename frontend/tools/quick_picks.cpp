#include "frontend/tools/quick_picks.h"

// The favourites are not built yet: there is no set to make, load or show.
void AddDefaultQuickPicks() {}
void LoadQuickPicks() {}
void OpenQuickPicks() {}
