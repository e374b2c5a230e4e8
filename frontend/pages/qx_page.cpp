#include "frontend/pages/qx_page.h"

// The QX page is not built yet: there is nothing to fill, and setup stays on the Advanced mode.
void FillQxPageInfo() {}
void SwitchToQxMode() {}
