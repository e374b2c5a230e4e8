# The cross build for UEFI: clang and lld 14 make x86-64 ELF code with the SysV ABI on musl's
# headers and libc++'s, which the image converter turns into a PE32+ image. Only the entry, the
# callbacks and the firmware's calls use ms_abi. Firmware runs on a small shared stack with
# interrupts on it and has no thread pointer, so no code may use the red zone, a stack protector
# or thread-local storage; tools/deps builds the libraries with these same flags.

set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_ASM_COMPILER clang-14)
set(CMAKE_C_COMPILER_TARGET x86_64-linux-musl)
set(CMAKE_CXX_COMPILER_TARGET x86_64-linux-musl)
set(CMAKE_ASM_COMPILER_TARGET x86_64-linux-musl)
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RANLIB llvm-ranlib-14)
set(CMAKE_LINKER ld.lld-14)
set(CMAKE_OBJDUMP llvm-objdump-14)
# Nothing links without our own run time, so CMake's compiler checks stop at a library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

if(NOT FOYER_DEPS_DIR)
  if(DEFINED ENV{FOYER_DEPS_DIR} AND NOT "$ENV{FOYER_DEPS_DIR}" STREQUAL "")
    set(FOYER_DEPS_DIR "$ENV{FOYER_DEPS_DIR}")
  else()
    get_filename_component(FOYER_DEPS_DIR "${CMAKE_CURRENT_LIST_DIR}/../.deps" ABSOLUTE)
  endif()
endif()
set(FOYER_DEPS_DIR "${FOYER_DEPS_DIR}" CACHE PATH "Where the fetched libraries are built")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FOYER_DEPS_DIR)

set(FOYER_UEFI_MUSL_INCLUDE "${FOYER_DEPS_DIR}/uefi/musl/include")
get_filename_component(FOYER_UEFI_LIBCXX_CONFIG
    "${CMAKE_CURRENT_LIST_DIR}/../tools/deps/config/libcxx" ABSOLUTE)
set(FOYER_UEFI_LIBCXX_INCLUDE "/usr/lib/llvm-14/include/c++/v1")

# The UEFI compile flags, for every target of this build and for anything compiled outside one.
set(FOYER_UEFI_COMPILE_FLAGS -mno-red-zone -fno-stack-protector -fno-asynchronous-unwind-tables
    -fno-unwind-tables -nostdlibinc -fPIE)
set(FOYER_UEFI_CXX_FLAGS -fno-exceptions -fno-rtti -fno-threadsafe-statics -nostdinc++
    -fno-c++-static-destructors)
# The image links as a static PIE at 0x1000, so that its segments map one to one onto sections.
set(FOYER_UEFI_LINK_FLAGS -static -pie --no-dynamic-linker -z text -z norelro
    -z separate-loadable-segments -z max-page-size=4096 --image-base=0x1000 --gc-sections
    --icf=safe -e efi_main)

list(JOIN FOYER_UEFI_COMPILE_FLAGS " " _foyer_flags)
list(JOIN FOYER_UEFI_CXX_FLAGS " " _foyer_cxx_flags)
list(JOIN FOYER_UEFI_LINK_FLAGS " " _foyer_link_flags)
set(CMAKE_C_FLAGS_INIT "${_foyer_flags}")
set(CMAKE_CXX_FLAGS_INIT "${_foyer_flags} ${_foyer_cxx_flags}")
set(CMAKE_ASM_FLAGS_INIT "${_foyer_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_foyer_link_flags}")

# Searched after everything else, in this order: libc++ wraps the C headers with #include_next.
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES "${FOYER_UEFI_MUSL_INCLUDE}")
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES "${FOYER_UEFI_LIBCXX_CONFIG}"
    "${FOYER_UEFI_LIBCXX_INCLUDE}" "${FOYER_UEFI_MUSL_INCLUDE}")

# Executables are ELF images for the converter: lld alone, no start files, no default libraries.
set(CMAKE_C_LINK_EXECUTABLE "ld.lld-14 <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
set(CMAKE_CXX_LINK_EXECUTABLE "ld.lld-14 <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
