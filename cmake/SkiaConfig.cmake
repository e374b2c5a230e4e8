# The preprocessor settings that Skia and FreeType are built with. Every file that includes their
# headers must see the same ones, so the library build and the imported targets both read them here.

set(FOYER_SKIA_DEFINITIONS SK_RELEASE SK_BUILD_FOR_UNIX SK_SUPPORT_GPU=0 SK_CODEC_DECODES_PNG
    SK_R32_SHIFT=16 SK_DISABLE_TRACING SK_DISABLE_EFFECT_DESERIALIZATION SKCMS_PORTABLE
    SK_FREETYPE_MINIMUM_RUNTIME_VERSION_IS_BUILD_VERSION)
# Inside Skia only: firmware has no thread pointer, so its two thread-local caches become globals.
set(FOYER_SKIA_BUILD_DEFINITIONS thread_local=)
set(FOYER_FREETYPE_DEFINITIONS "FT_CONFIG_MODULES_H=<ft_modules.h>"
    "FT_CONFIG_OPTIONS_H=<ft_options.h>")
