#include "gui/widgets/timed_refresh.h"

bool gTimedRefreshEnabled = true;
