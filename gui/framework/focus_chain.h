// The view that last reported focus-in upwards. The current-child links of the views lead from the
// outermost container down to it; it reads null once that view is destroyed.
#pragma once

#include "gui/framework/view_ref.h"

extern CViewRef gFocusChainView;
