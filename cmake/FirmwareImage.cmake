# Build steps that turn sources into the driver's string package, firmware files and volumes.
# Each wraps one of the Python tools under tools/ in a custom command that reruns when its
# inputs or the tool change.

set(FOYER_PYTHON /usr/bin/python3 CACHE FILEPATH "Debian's Python, which runs the build tools")
set(FOYER_TOOLS_DIR "${PROJECT_SOURCE_DIR}/tools")
find_program(FOYER_UEFIEXTRACT UEFIExtract)

# foyer_string_package(NAME <target> OUT_PACKAGE <file> OUT_HEADER_DIR <dir> SOURCES <files...>
#                      HEADER <path under dir> | LAYERS <layers...>
#                      [NAMING <build_strings.py options...>])
#
# Builds the HII package list <file> and the token headers from the language files, the master
# (English) first: <dir>/<path> names every token, or with LAYERS <dir>/<layer>/string_tokens.h
# names the tokens under the master's [<layer>] heading, for each layer. NAMING passes the package list's GUID and the names of the token enumeration to
# the tool (--guid, --enum, --prefix, --guid-name, --owner). <target> is an INTERFACE library:
# linking it puts <dir> on the include path and builds the outputs before the linking target
# compiles. The package's path is the target's PACKAGE_FILE property, the headers' paths its
# HEADER_FILE property.
function(foyer_string_package)
  cmake_parse_arguments(ARG "" "NAME;OUT_PACKAGE;OUT_HEADER_DIR;HEADER" "SOURCES;NAMING;LAYERS"
                        ${ARGN})
  set(tool "${FOYER_TOOLS_DIR}/strings/build_strings.py")
  set(headers)
  set(header_options)
  if(ARG_LAYERS)
    foreach(layer IN LISTS ARG_LAYERS)
      set(header "${ARG_OUT_HEADER_DIR}/${layer}/string_tokens.h")
      list(APPEND headers "${header}")
      list(APPEND header_options --layer-header "${layer}=${header}")
    endforeach()
  elseif(ARG_HEADER)
    set(headers "${ARG_OUT_HEADER_DIR}/${ARG_HEADER}")
    set(header_options --header "${headers}")
  else()
    message(FATAL_ERROR "foyer_string_package(${ARG_NAME}) needs HEADER or LAYERS")
  endif()
  list(TRANSFORM ARG_SOURCES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" REGEX "^[^/]")
  add_custom_command(
      OUTPUT "${ARG_OUT_PACKAGE}" ${headers}
      COMMAND "${FOYER_PYTHON}" "${tool}" --package "${ARG_OUT_PACKAGE}" ${header_options}
              ${ARG_NAMING} ${ARG_SOURCES}
      DEPENDS "${tool}" ${ARG_SOURCES}
      COMMENT "Building the string package"
      VERBATIM)
  add_custom_target(${ARG_NAME}_files ALL DEPENDS "${ARG_OUT_PACKAGE}" ${headers})
  add_library(${ARG_NAME} INTERFACE)
  target_include_directories(${ARG_NAME} INTERFACE "${ARG_OUT_HEADER_DIR}")
  add_dependencies(${ARG_NAME} ${ARG_NAME}_files)
  set_target_properties(${ARG_NAME} PROPERTIES PACKAGE_FILE "${ARG_OUT_PACKAGE}"
                                               HEADER_FILE "${headers}")
endfunction()

# foyer_firmware_file(NAME <target> OUTPUT <file> TYPE <driver|application|freeform>
#                     GUID <guid> [PE32 <file>] [UI <name>] [DEPEX]
#                     [FREEFORM <guid> <file> [<guid> <file>...]] [RAW <files...>] [LZMA]
#                     [DEPENDS <targets or files...>])
#
# Builds one firmware file. Its sections come in this order: the always-true dependency
# expression (DEPEX), PE32, the freeform sections, the raw sections, the name (UI). With LZMA
# the PE32, freeform and raw sections are compressed into one GUID-defined section.
function(foyer_firmware_file)
  cmake_parse_arguments(ARG "DEPEX;LZMA" "NAME;OUTPUT;TYPE;GUID;PE32;UI"
                        "FREEFORM;RAW;DEPENDS" ${ARGN})
  set(tool "${FOYER_TOOLS_DIR}/firmware/make_ffs.py")
  set(sections)
  set(inputs)
  if(ARG_DEPEX)
    list(APPEND sections --depex-true)
  endif()
  if(ARG_PE32)
    list(APPEND sections --pe32 "${ARG_PE32}")
    list(APPEND inputs "${ARG_PE32}")
  endif()
  list(LENGTH ARG_FREEFORM freeform_count)
  math(EXPR odd "${freeform_count} % 2")
  if(odd)
    message(FATAL_ERROR "foyer_firmware_file(${ARG_NAME}): FREEFORM takes GUID and file pairs")
  endif()
  while(ARG_FREEFORM)
    list(POP_FRONT ARG_FREEFORM guid payload)
    list(APPEND sections --freeform "${guid}" "${payload}")
    list(APPEND inputs "${payload}")
  endwhile()
  foreach(payload IN LISTS ARG_RAW)
    list(APPEND sections --raw "${payload}")
    list(APPEND inputs "${payload}")
  endforeach()
  if(ARG_UI)
    list(APPEND sections --ui "${ARG_UI}")
  endif()
  if(ARG_LZMA)
    list(APPEND sections --lzma)
  endif()
  add_custom_command(
      OUTPUT "${ARG_OUTPUT}"
      COMMAND "${FOYER_PYTHON}" "${tool}" --output "${ARG_OUTPUT}" --type ${ARG_TYPE}
              --guid ${ARG_GUID} ${sections}
      DEPENDS "${tool}" "${FOYER_TOOLS_DIR}/firmware/firmware_layout.py" ${inputs}
              ${ARG_DEPENDS}
      COMMENT "Building firmware file ${ARG_NAME}"
      VERBATIM)
  add_custom_target(${ARG_NAME} ALL DEPENDS "${ARG_OUTPUT}")
endfunction()

# foyer_volume(NAME <target> OUTPUT <file> FILES <ffs files...> [DEPENDS <targets...>])
#
# Builds a firmware volume of the given files, in order, and checks it with UEFIExtract when
# that is installed: a checksum or structure complaint fails the build.
function(foyer_volume)
  cmake_parse_arguments(ARG "" "NAME;OUTPUT" "FILES;DEPENDS" ${ARGN})
  set(tool "${FOYER_TOOLS_DIR}/firmware/make_fv.py")
  # The volume gets its name only once it passed the check, so that a failed check is redone.
  set(unchecked "${ARG_OUTPUT}.unchecked")
  set(check)
  if(FOYER_UEFIEXTRACT)
    set(check COMMAND "${FOYER_PYTHON}" "${FOYER_TOOLS_DIR}/firmware/check_volume.py"
                      "${unchecked}")
  else()
    message(WARNING "UEFIExtract (package uefitool-cli) is missing: ${ARG_NAME} goes unchecked")
  endif()
  add_custom_command(
      OUTPUT "${ARG_OUTPUT}"
      COMMAND "${FOYER_PYTHON}" "${tool}" --output "${unchecked}" ${ARG_FILES}
      ${check}
      COMMAND "${CMAKE_COMMAND}" -E rename "${unchecked}" "${ARG_OUTPUT}"
      DEPENDS "${tool}" "${FOYER_TOOLS_DIR}/firmware/firmware_layout.py"
              "${FOYER_TOOLS_DIR}/firmware/check_volume.py" ${ARG_FILES} ${ARG_DEPENDS}
      COMMENT "Building firmware volume ${ARG_NAME}"
      VERBATIM)
  add_custom_target(${ARG_NAME} ALL DEPENDS "${ARG_OUTPUT}")
endfunction()
