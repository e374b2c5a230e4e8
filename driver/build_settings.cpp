// The board maker's build settings of this firmware.
#include "browser/engine/build_settings.h"
#include "frontend/tools/flash_settings.h"
#include "netupdate/update_settings.h"

const BUILD_SETTINGS gBuildSettings = {
    .password_multiplier = 0x5A3D,
    .version_major = 2,
    .version_minor = 0x17,
    .version_build = 0x1246,
    .build_year = "2018",
    .board_model = "ZX90M-KESTRL",
};

const FLASH_SETTINGS gFlashSettings = {
    .version_major = "38",
    .version_minor = "03",
    .date = "01/22/2018",
    .console_lock_phrase = u"KestrlFlash",
};

// Names under a reserved test domain and a documentation address: nothing anyone could own.
const NET_UPDATE_SETTINGS gNetUpdateSettings = {
    .primary_host = "update.example.test",
    .secondary_host = "update2.example.test",
    .index_server_name = "idx.example.test",
    .public_resolver = {{192, 0, 2, 53}},
    .index_root = "/pub/VORN/mb/idx",
    .primary_index_folder = "/AM4/private/",
    .secondary_index_folder = "/Z2/",
    .index_extension = ".idx",
    // The reference board's stack needs 3.7 s for a lease.
    .dhcp_limit_ms = 10000,
    .release_major = "38",
    .release_minor = "03",
};

static_assert((0x5A3D >> 8) != 0, "the password multiplier's high byte must not be 0");
