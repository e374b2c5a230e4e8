# The fetched libraries (Skia, FreeType, libpng, zlib, liblzma; for the firmware also musl and
# libc++'s headers), built by tools/deps into FOYER_DEPS_DIR, imported as targets:
#   foyer::skia foyer::freetype foyer::png foyer::zlib foyer::lzma, and in the firmware build
#   foyer::libc (musl's C library; its headers and libc++'s come from cmake/uefi-toolchain.cmake).
# Code that includes Skia's or FreeType's headers gets their definitions from these targets, so it
# sees the same configuration the libraries were compiled with.

include(SkiaConfig)

if(FOYER_FIRMWARE)
  set(FOYER_DEPS_FLAVOUR uefi)
else()
  set(FOYER_DEPS_FLAVOUR host)
endif()
set(_deps_src "${FOYER_DEPS_DIR}/src")
set(_deps_out "${FOYER_DEPS_DIR}/${FOYER_DEPS_FLAVOUR}")

foreach(_archive libskia.a libft.a libpng.a libz.a liblzma.a)
  if(NOT EXISTS "${_deps_out}/lib/${_archive}")
    message(FATAL_ERROR "${_deps_out}/lib/${_archive} is missing: run tools/deps/fetch-deps "
                        "and tools/deps/build-deps with FOYER_DEPS_DIR=${FOYER_DEPS_DIR}")
  endif()
endforeach()

# foyer_import_library(NAME ARCHIVE INCLUDES... [DEFINITIONS...] [LINKS...])
function(foyer_import_library name archive)
  cmake_parse_arguments(ARG "" "" "INCLUDES;DEFINITIONS;LINKS" ${ARGN})
  add_library(foyer::${name} STATIC IMPORTED GLOBAL)
  set_target_properties(foyer::${name} PROPERTIES
      IMPORTED_LOCATION "${archive}"
      INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
      INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINITIONS}"
      INTERFACE_LINK_LIBRARIES "${ARG_LINKS}")
endfunction()

if(FOYER_FIRMWARE)
  if(NOT EXISTS "${FOYER_DEPS_DIR}/uefi/musl/lib/libc.a")
    message(FATAL_ERROR "${FOYER_DEPS_DIR}/uefi/musl/lib/libc.a is missing: run "
                        "tools/deps/build-deps with FOYER_DEPS_DIR=${FOYER_DEPS_DIR}")
  endif()
  foyer_import_library(libc "${FOYER_DEPS_DIR}/uefi/musl/lib/libc.a")
  set(_libc foyer::libc)
endif()

foyer_import_library(zlib "${_deps_out}/lib/libz.a"
    INCLUDES "${_deps_src}/zlib" LINKS ${_libc})
foyer_import_library(lzma "${_deps_out}/lib/liblzma.a"
    INCLUDES "${_deps_src}/xz/src/liblzma/api" LINKS ${_libc})
foyer_import_library(png "${_deps_out}/lib/libpng.a"
    INCLUDES "${_deps_src}/libpng" "${_deps_out}/include" LINKS foyer::zlib ${_libc})
foyer_import_library(freetype "${_deps_out}/lib/libft.a"
    INCLUDES "${_deps_src}/freetype/include" "${PROJECT_SOURCE_DIR}/tools/deps/config/freetype"
    DEFINITIONS ${FOYER_FREETYPE_DEFINITIONS} LINKS ${_libc})
foyer_import_library(skia "${_deps_out}/lib/libskia.a"
    INCLUDES "${_deps_src}/skia" "${_deps_src}/skia/include/third_party/skcms"
    DEFINITIONS ${FOYER_SKIA_DEFINITIONS}
    LINKS foyer::freetype foyer::png foyer::zlib ${_libc})

# BearSSL, for the board's check of update capsules: RSA signature verification and SHA-256.
# fetch-deps unpacks its Debian source; these few files of plain C are compiled here with the
# build's own flags, for the firmware and for the tests alike.
set(_bearssl "${_deps_src}/bearssl")
if(NOT EXISTS "${_bearssl}/src/rsa/rsa_i31_pkcs1_vrfy.c")
  message(FATAL_ERROR "${_bearssl} is missing: run tools/deps/fetch-deps with "
                      "FOYER_DEPS_DIR=${FOYER_DEPS_DIR}")
endif()
file(GLOB _bearssl_sources "${_bearssl}/src/int/i31_*.c" "${_bearssl}/src/codec/dec*.c"
     "${_bearssl}/src/codec/enc*.c")
list(APPEND _bearssl_sources "${_bearssl}/src/codec/ccopy.c" "${_bearssl}/src/int/i32_div32.c" "${_bearssl}/src/hash/sha2small.c"
     "${_bearssl}/src/rsa/rsa_i31_pub.c" "${_bearssl}/src/rsa/rsa_i31_pkcs1_vrfy.c"
     "${_bearssl}/src/rsa/rsa_pkcs1_sig_unpad.c")
add_library(foyer_bearssl STATIC ${_bearssl_sources})
target_include_directories(foyer_bearssl SYSTEM PUBLIC "${_bearssl}/inc")
target_include_directories(foyer_bearssl PRIVATE "${_bearssl}/src")
target_compile_options(foyer_bearssl PRIVATE -w)
target_link_libraries(foyer_bearssl PUBLIC ${_libc})
add_library(foyer::bearssl ALIAS foyer_bearssl)
