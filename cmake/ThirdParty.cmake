# The fetched libraries (Skia, FreeType, libpng, zlib, liblzma; for the firmware also musl and
# libc++'s headers), built by tools/deps into FOYER_DEPS_DIR, imported as targets.
