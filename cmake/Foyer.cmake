# How the project's own code is compiled, and how a layer becomes a library. A layer is every
# .cpp file below its folder; the firmware-only and host-only files live in folders of those names.

# Build tools run on Debian's Python, with Debian's modules.
set(FOYER_PYTHON /usr/bin/python3 CACHE FILEPATH "The Python that runs the build tools")

set(FOYER_CODE_FLAGS -Wall -Wextra -Werror -Wno-unused-parameter -fno-exceptions -fno-rtti
    -fno-strict-aliasing -ffunction-sections -fdata-sections)

function(foyer_code_flags target)
  target_compile_options(${target} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:${FOYER_CODE_FLAGS}>
      $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Werror>)
endfunction()

# foyer_layer(NAME FOLDER DEPENDS lower layers...)
function(foyer_layer name folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp"
       "${PROJECT_SOURCE_DIR}/${folder}/*.c")
  if(FOYER_FIRMWARE)
    list(FILTER sources EXCLUDE REGEX "/host/")
  else()
    list(FILTER sources EXCLUDE REGEX "/firmware/")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    foyer_code_flags(${name})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  endif()
endfunction()
