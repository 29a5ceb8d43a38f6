# Tests: GoogleTest binaries whose tests CTest runs one by one. Plug-in
# folders call qs_add_test for the tests they keep in plugins/<name>/tests/.
if(QS_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# qs_add_test(<name> SOURCES <files...> [LIBRARIES <libs...>] [DEPENDS <targets...>])
# One GoogleTest binary; each of its tests becomes a CTest entry.
function(qs_add_test name)
  if(NOT QS_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} qs_test_process_guard qs_test_support GTest::gtest_main)
  # Any test may start the stand-in VLC program (QS_FAKE_VLC).
  add_dependencies(${name} fake_vlc ${ARG_DEPENDS})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ENVIRONMENT "QS_STAGE_DIR=${QS_STAGE_DIR}")
endfunction()
