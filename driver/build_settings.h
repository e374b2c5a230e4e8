// The board maker's build settings of this firmware, which the image entry installs for the
// engine.
#pragma once

#include "browser/engine/build_settings.h"

extern const BUILD_SETTINGS kBuildSettings;
