#include "browser/engine/build_settings.h"

namespace {

const BUILD_SETTINGS kNoBuildSettings = {.build_year = "", .board_model = ""};

}  // namespace

const BUILD_SETTINGS* gBuildSettings = &kNoBuildSettings;
