// The main pages as a window: Esc on the page area goes up a page or asks to leave without
// saving, and the window tick reads the hardware monitor and the page's timed controls. The
// pages' items are setup controls and tabs, which the shared handlers serve.
#pragma once

#include "frontend/window.h"

IWindow* MainPagesWindow();
