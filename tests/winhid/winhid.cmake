# ---- winhid/: the Windows HID host under wine against an emulated shifter ---
# The test program is built for Windows; the harness that emulates the
# shifter (libumockdev) is a Linux program, built with the host's compiler,
# and runs under umockdev-wrapper: it starts the test program under wine
# inside its testbed. One wine process for the whole program, in a prefix of
# its own (made once, wine's SDL backend off).
find_program(KORVEX_HOST_CXX NAMES c++ g++ REQUIRED)
find_program(KORVEX_HOST_PKG_CONFIG pkg-config REQUIRED)
find_program(KORVEX_UMOCKDEV_WRAPPER umockdev-wrapper REQUIRED)
find_program(KORVEX_WINESERVER wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT KORVEX_WINESERVER)
  find_program(KORVEX_WINESERVER wineserver REQUIRED)
endif()
execute_process(COMMAND ${KORVEX_HOST_PKG_CONFIG} --cflags --libs umockdev-1.0
                OUTPUT_VARIABLE _umockdev_flags OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(_umockdev_flags UNIX_COMMAND "${_umockdev_flags}")

set(_harness ${CMAKE_CURRENT_BINARY_DIR}/winhid/winhid_harness)
set(_harness_src ${CMAKE_CURRENT_LIST_DIR}/harness/winhid_harness.cpp)
add_custom_command(
  OUTPUT ${_harness}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/winhid
  COMMAND ${KORVEX_HOST_CXX} -std=c++20 -O1 -Wall -Wextra -Wpedantic -Wshadow -Werror
          ${_harness_src} ${_umockdev_flags} -o ${_harness}
  DEPENDS ${_harness_src}
  COMMENT "Building the HID harness for the host"
  VERBATIM)
add_custom_target(winhid_harness ALL DEPENDS ${_harness})

add_executable(winhid_tests ${CMAKE_CURRENT_LIST_DIR}/host_test.cpp
               ${CMAKE_CURRENT_LIST_DIR}/game_view_test.cpp)
target_include_directories(winhid_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(winhid_tests PRIVATE korvex_winhid GTest::gtest)
add_dependencies(winhid_tests winhid_harness)

set(_prefix ${CMAKE_BINARY_DIR}/wine-hid-prefix)
add_test(NAME winhid_prefix
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/prepare-prefix.sh ${_prefix} ${KORVEX_WINE64}
                 ${KORVEX_WINESERVER})
set_tests_properties(winhid_prefix PROPERTIES FIXTURES_SETUP winhid_prefix LABELS "winhid"
                     TIMEOUT 120)
add_test(NAME winhid_host
         COMMAND ${KORVEX_UMOCKDEV_WRAPPER} ${_harness} ${_prefix} ${KORVEX_WINE64}
                 ${KORVEX_WINESERVER} $<TARGET_FILE:winhid_tests> --gtest_shuffle)
# The prefix's wineserver serves one test at a time.
set_tests_properties(winhid_host PROPERTIES FIXTURES_REQUIRED winhid_prefix
                     RESOURCE_LOCK wine-hid-prefix LABELS "winhid;umockdev" TIMEOUT 180)
