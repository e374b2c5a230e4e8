// The QX page: the simple one-page setup, filled with the board's information at setup entry and
// shown in place of the Advanced mode when "Setup" asks for it.
#pragma once

void FillQxPageInfo();
void SwitchToQxMode();
