#include "frontend/pages/qx_page.h"

#include "frontend/pages/advanced_mode.h"

// The QX page is not built yet: there is nothing to fill, and setup stays on the Advanced mode.
void FillQxPageInfo() {}
void SwitchToQxMode() {}

// Without the QX page F7 has nowhere to switch to.
void OnQxModeKey() {}
