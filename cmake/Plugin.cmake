# qs_add_plugin(<name> FOLDER <folder> SOURCES <files...> [PARTS <files...>]
#               [LIBRARIES <libs...>] [DATA <dir>] [OUTPUT_DIR <dir>])
#
# Builds plugins/<folder>/<name>.so in the program folder: no "lib" prefix,
# its own copy of the core (linked statically, its symbols kept private by
# --exclude-libs), no undefined symbol left, and only the extern "C" plug-in
# functions exported (they carry default visibility in plugin_api.h). Every
# plug-in also gets the exports of core/plugin_exports.cpp: its interface
# signature and the end of its core's threads.
# DATA names a folder whose content (templates, pictures) is copied beside
# the library on every build.
# PARTS: the plug-in's code besides its exports, built as the static library
# <name>_parts, which the plug-in and its tests link. The folder's tests/,
# when it has a CMakeLists.txt, is added with it.
function(qs_add_plugin name)
  cmake_parse_arguments(ARG "" "FOLDER;OUTPUT_DIR;DATA" "SOURCES;PARTS;LIBRARIES" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${QS_STAGE_DIR}/plugins/${ARG_FOLDER})
    set_property(GLOBAL APPEND PROPERTY QS_STAGED_PLUGINS ${name})
  endif()
  if(ARG_PARTS)
    add_library(${name}_parts STATIC ${ARG_PARTS})
    target_link_libraries(${name}_parts PUBLIC ${ARG_LIBRARIES} qs_core)
    target_include_directories(${name}_parts PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND ARG_LIBRARIES ${name}_parts)
  endif()
  add_library(${name} MODULE ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/core/plugin_exports.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} qs_core)
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(ARG_DATA)
    add_custom_target(${name}_data ALL
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_OUTPUT_DIR}
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${ARG_DATA} ${ARG_OUTPUT_DIR}
      COMMENT "Staging the data of ${name}")
    add_dependencies(${name} ${name}_data)
  endif()
  if(ARG_PARTS AND QS_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt)
    add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
endfunction()
