# Firmware images. An image is an ELF static PIE linked by lld alone (the link rule and flags are
# in cmake/uefi-toolchain.cmake), whose code is checked for instructions firmware cannot run, then
# converted to PE32+ by tools/image/elf_to_pe.py.
#
# foyer_efi_image(NAME <target> SUBSYSTEM <10|11> LIBRARIES <targets...> [SOURCES <files...>]
#                 [HII <package list file>])
#   Makes <target>.efi in the current binary folder, built by the target <target> (part of ALL).
#   The entry symbol is efi_main (EFIAPI), defined in SOURCES or in one of LIBRARIES. The image
#   links the LIBRARIES, then Skia, FreeType, libpng, zlib, liblzma and musl's libc. Subsystem 10
#   is an application, 11 a boot-service driver. HII puts the package list into a .rsrc section.
#   <target>_elf is the ELF, for the debugger.

set(FOYER_ELF_TO_PE "${PROJECT_SOURCE_DIR}/tools/image/elf_to_pe.py")
set(FOYER_CHECK_ELF_CODE "${PROJECT_SOURCE_DIR}/tools/image/check_elf_code.py")

function(foyer_efi_image)
  cmake_parse_arguments(ARG "" "NAME;SUBSYSTEM;HII" "LIBRARIES;SOURCES" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_SUBSYSTEM MATCHES "^1[01]$")
    message(FATAL_ERROR "foyer_efi_image needs NAME and SUBSYSTEM 10 or 11")
  endif()
  set(elf_target ${ARG_NAME}_elf)
  set(elf "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.elf")
  set(efi "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.efi")
  set(sources ${ARG_SOURCES})
  if(NOT sources)
    set(sources "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_no_sources.cpp")
    file(WRITE "${sources}" "// The image's code is all in its libraries.\n")
  endif()

  add_executable(${elf_target} ${sources})
  set_target_properties(${elf_target} PROPERTIES OUTPUT_NAME ${ARG_NAME} SUFFIX ".elf")
  target_link_libraries(${elf_target} PRIVATE ${ARG_LIBRARIES} foyer::skia foyer::freetype
      foyer::png foyer::zlib foyer::lzma foyer::libc)
  foyer_code_flags(${elf_target})

  set(hii_option "")
  set(hii_depends "")
  if(ARG_HII)
    set(hii_option --hii "${ARG_HII}")
    set(hii_depends "${ARG_HII}")
  endif()
  add_custom_command(
      OUTPUT "${efi}"
      COMMAND "${CMAKE_COMMAND}" -E rm -f "${efi}"
      COMMAND "${FOYER_PYTHON}" "${FOYER_CHECK_ELF_CODE}" --objdump "${CMAKE_OBJDUMP}" "${elf}"
      COMMAND "${FOYER_PYTHON}" "${FOYER_ELF_TO_PE}" --subsystem ${ARG_SUBSYSTEM}
              ${hii_option} "${elf}" "${efi}"
      DEPENDS ${elf_target} "${FOYER_ELF_TO_PE}" "${FOYER_CHECK_ELF_CODE}" ${hii_depends}
      COMMENT "Checking and converting ${ARG_NAME}.efi"
      VERBATIM)
  add_custom_target(${ARG_NAME} ALL DEPENDS "${efi}")
endfunction()
