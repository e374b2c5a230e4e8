// The board information that the pages and the QX page show (processor, memory, sensors),
// read from the board's protocols when the setup pages are first entered.
#pragma once

void RefreshBoardInfo();
