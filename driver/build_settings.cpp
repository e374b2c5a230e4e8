// The board maker's build settings of this firmware.
#include "driver/build_settings.h"

#include "frontend/tools/flash_settings.h"
#include "netupdate/update_settings.h"
#include "post/board/secure_boot_state.h"

const BUILD_SETTINGS kBuildSettings = {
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
    .pppoe_service_name = "BIOS",
    .release_major = "38",
    .release_minor = "03",
};

static_assert((0x5A3D >> 8) != 0, "the password multiplier's high byte must not be 0");

// The SHA-256 digests of the two certificates that the secure-boot page reports as the board
// maker's own; a board maker puts the digests of its own two certificates here.
const uint8_t gBuiltInCertificateDigests[kBuiltInCertificateCount][kSha256DigestSize] = {
    {0x5a, 0x1e, 0x0c, 0x7b, 0x33, 0x90, 0x4d, 0xe2, 0x8f, 0x61, 0x0a,
     0xc4, 0x27, 0xbd, 0x95, 0x3e, 0x48, 0x12, 0xf6, 0x7a, 0xd0, 0x59,
     0x3c, 0x81, 0xee, 0x04, 0x6b, 0x29, 0xa7, 0x13, 0xc8, 0x52},
    {0x9c, 0x44, 0x2f, 0xb1, 0x06, 0xe8, 0x7d, 0x35, 0x60, 0xaf, 0x1b,
     0x93, 0xd2, 0x48, 0x0e, 0x77, 0xc3, 0x5b, 0x21, 0x8a, 0xf4, 0x6e,
     0x39, 0x02, 0xbd, 0x17, 0x84, 0x5f, 0xe6, 0x2a, 0x91, 0x0d},
};
