// The board maker's build settings of this firmware.
#include "browser/engine/build_settings.h"

const BUILD_SETTINGS gBuildSettings = {
    .password_multiplier = 0x5A3D,
    .version_major = 2,
    .version_minor = 0x17,
    .version_build = 0x1246,
    .build_year = "2018",
    .board_model = "ZX90M-KESTRL",
};

static_assert((0x5A3D >> 8) != 0, "the password multiplier's high byte must not be 0");
