#include "frontend/tools/board_info.h"

// The board-information providers are not built yet: there is nothing to read.
void RefreshBoardInfo() {}
