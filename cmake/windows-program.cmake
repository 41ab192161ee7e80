# The Windows program, built twice from app/main_win32.cpp:
#   korvex-tool.com  console subsystem: cmd and PowerShell run it for
#                    `korvex-tool` (.COM comes before .EXE in PATHEXT) and wait
#                    for it, its output on their console;
#   korvex-tool.exe  GUI subsystem: the Start menu's entry, no console window
#                    (an action asked of it from a console writes there).
# The catalogues are installed in locale/ beside them, where the program
# looks. Included only for Windows builds, after the libraries.

if(NOT (TARGET korvex_cli AND TARGET korvex_headless AND TARGET korvex_sim))
  return()
endif()

file(GLOB _win32_app CONFIGURE_DEPENDS app/*_win32.cpp)
list(FILTER _win32_app EXCLUDE REGEX "/app/main_win32\\.cpp$")
# The window's library is the window; its start from the command line is here
# (app/run_window_win32.cpp, app/run_win32_window_win32.cpp).
add_library(korvex_app STATIC app/bug_report.cpp app/cli_main.cpp app/link_recording.cpp
            app/put_out.cpp app/window_report_writer.cpp ${_win32_app})
target_link_libraries(korvex_app PUBLIC korvex_cli korvex_headless korvex_sim korvex_recording
                      korvex_win32_text korvex_win32_window)
target_compile_definitions(korvex_app PUBLIC KORVEX_VERSION="${PROJECT_VERSION}"
                           KORVEX_HAVE_SIM=1 KORVEX_HAVE_HEADLESS=1)

# Both with the icon, the version resource and the manifest.
add_executable(korvex-tool WIN32 app/main_win32.cpp ${KORVEX_WINDOWS_RESOURCE})
add_executable(korvex-tool-console app/main_win32.cpp ${KORVEX_WINDOWS_RESOURCE})
set_target_properties(korvex-tool-console PROPERTIES OUTPUT_NAME korvex-tool SUFFIX .com)
foreach(program korvex-tool korvex-tool-console)
  # wmain: the arguments in UTF-16.
  target_link_options(${program} PRIVATE -municode)
  target_link_libraries(${program} PRIVATE korvex_app)
  add_dependencies(${program} translations)
  install(TARGETS ${program} RUNTIME DESTINATION .)
endforeach()

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md DESTINATION . RENAME README.txt)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/res/debian/copyright DESTINATION . RENAME copyright.txt)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/docs/windows.md DESTINATION . RENAME windows.txt)
