#include "browser/engine/post_services.h"

uint32_t gSystemAccessLevel = 0;
bool gInSetup = false;
bool gEnterSetup = false;
