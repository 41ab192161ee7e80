# ---- win32_window/: the Win32 window under wine on a virtual X display -----
# One wine process for the program, in a prefix of its own, on an Xvfb
# display of its own (under-xvfb.sh); import saves the screen the program
# compares with what it drew.
find_program(KORVEX_XVFB Xvfb REQUIRED)
find_program(KORVEX_IMPORT import REQUIRED)
if(NOT KORVEX_WINESERVER)
  find_program(KORVEX_WINESERVER wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
endif()
add_executable(win32_window_tests ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
               ${KORVEX_WINDOWS_RESOURCE})
target_include_directories(win32_window_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(win32_window_tests PRIVATE korvex_app korvex_win32_window korvex_manual_ports
                      GTest::gtest)
set(_prefix ${CMAKE_BINARY_DIR}/wine-window-prefix)
add_test(NAME win32_window
         COMMAND ${CMAKE_COMMAND} -E env SHOT=${CMAKE_CURRENT_BINARY_DIR}/win32_window_shot.bmp
                 LANGUAGE=en ${CMAKE_CURRENT_LIST_DIR}/under-xvfb.sh ${_prefix} ${KORVEX_WINE64}
                 ${KORVEX_WINESERVER} $<TARGET_FILE:win32_window_tests> --gtest_shuffle)
set_tests_properties(win32_window PROPERTIES LABELS "win32_window" TIMEOUT 600
                     RESOURCE_LOCK wine-window-prefix)
