# Installation of the desktop program, and what the program learns about its
# own build. Included after the targets are defined.

if(TARGET korvex-tool)
  target_compile_definitions(korvex-tool PRIVATE KORVEX_VERSION="${PROJECT_VERSION}")
  if(TARGET korvex_headless)
    target_compile_definitions(korvex-tool PRIVATE KORVEX_HAVE_HEADLESS=1)
  endif()
  if(TARGET korvex_sim AND TARGET korvex_window)
    target_compile_definitions(korvex-tool PRIVATE KORVEX_HAVE_SIM=1)
  endif()
  if(TARGET korvex_hidapi)
    target_link_libraries(korvex-tool PRIVATE korvex_hidapi)
  endif()
endif()

include(GNUInstallDirs)

# The udev rule goes where udev reads packaged rules (/lib/udev on Debian 12,
# /usr/lib/udev elsewhere); the "uaccess" tag needs a file sorting before
# 73-seat-late.rules.
set(KORVEX_UDEV_RULES_DIR "" CACHE PATH "Directory for the udev rule (empty: ask udev.pc)")
if(NOT KORVEX_UDEV_RULES_DIR)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_get_variable(KORVEX_UDEVDIR udev udevdir)
  endif()
  if(KORVEX_UDEVDIR)
    set(_korvex_udev_rules "${KORVEX_UDEVDIR}/rules.d")
  else()
    # Without udev.pc: relative to the prefix, which udev reads for the
    # prefix /usr (Debian 12 merges /lib into /usr/lib).
    set(_korvex_udev_rules "lib/udev/rules.d")
    if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
      message(STATUS "korvex: the udev rule goes to ${CMAKE_INSTALL_PREFIX}/lib/udev/rules.d, "
                     "which udev does not read; set KORVEX_UDEV_RULES_DIR=/etc/udev/rules.d "
                     "or install with the prefix /usr")
    endif()
  endif()
else()
  set(_korvex_udev_rules "${KORVEX_UDEV_RULES_DIR}")
endif()

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/res/70-korvex-shifter.rules
        DESTINATION ${_korvex_udev_rules})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/res/korvex-tool.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/res/korvex-tool.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
