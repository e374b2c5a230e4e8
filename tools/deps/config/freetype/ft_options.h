/* FreeType's options for Foyer: the stock ones, less everything that reads files, decompresses
   fonts, or looks at the environment. Fonts reach FreeType as memory streams only. */
#ifndef FOYER_FT_OPTIONS_H_
#define FOYER_FT_OPTIONS_H_

#include <freetype/config/ftoption.h>

#undef FT_CONFIG_OPTION_USE_LZW
#undef FT_CONFIG_OPTION_USE_ZLIB
#undef FT_CONFIG_OPTION_MAC_FONTS
#undef FT_CONFIG_OPTION_GUESSING_EMBEDDED_RFORK
#undef FT_CONFIG_OPTION_ENVIRONMENT_PROPERTIES
#undef FT_CONFIG_OPTION_POSTSCRIPT_NAMES
#undef FT_CONFIG_OPTION_SVG
#undef FT_CONFIG_OPTION_SUBPIXEL_RENDERING
#undef TT_CONFIG_OPTION_BDF

#define FT_CONFIG_OPTION_DISABLE_STREAM_SUPPORT

#endif
