# Installation of the desktop program, and what the program learns about its
# own build. Included after the targets are defined.

if(TARGET korvex-tool)
  # On the program's library, for main() and the rest of app/ alike.
  target_compile_definitions(korvex_app PUBLIC KORVEX_VERSION="${PROJECT_VERSION}")
  if(TARGET korvex_headless)
    target_compile_definitions(korvex_app PUBLIC KORVEX_HAVE_HEADLESS=1)
  endif()
  if(TARGET korvex_sim AND TARGET korvex_window)
    target_compile_definitions(korvex_app PUBLIC KORVEX_HAVE_SIM=1)
  endif()
  if(TARGET korvex_hidapi)
    target_link_libraries(korvex_app PUBLIC korvex_hidapi)
  endif()
  # Building the program builds its catalogues: it uses them from the build
  # tree, and `cmake --install` after a build of this target alone finds them.
  add_dependencies(korvex-tool translations)
endif()

include(GNUInstallDirs)

# The udev rule. udev reads packaged rules from /lib/udev/rules.d (Debian 12;
# /usr/lib/udev/rules.d is the same folder there) and local ones from
# /etc/udev/rules.d, never from under /usr/local. The folder is chosen when
# installing, from the prefix in use then (the package installs with /usr):
#   prefix /usr           -> /lib/udev/rules.d
#   KORVEX_UDEV_RULES_DIR -> that folder (absolute, or under the prefix)
#   any other prefix      -> PREFIX/lib/udev/rules.d, and a message saying
#                            where to copy it for udev to read it.
set(KORVEX_UDEV_RULES_DIR "" CACHE PATH "Folder for the udev rule (empty: by the install prefix)")
set(_korvex_rule "${CMAKE_CURRENT_SOURCE_DIR}/res/70-korvex-shifter.rules")
install(CODE "
  set(_rule \"${_korvex_rule}\")
  set(_dir \"${KORVEX_UDEV_RULES_DIR}\")
  set(_read TRUE)
  if(_dir STREQUAL \"\")
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(_dir /lib/udev/rules.d)
    else()
      set(_dir \"\${CMAKE_INSTALL_PREFIX}/lib/udev/rules.d\")
      set(_read FALSE)
    endif()
  elseif(NOT IS_ABSOLUTE \"\${_dir}\")
    set(_dir \"\${CMAKE_INSTALL_PREFIX}/\${_dir}\")
  endif()
  # file(INSTALL) puts DESTDIR in front of the folder itself.
  file(INSTALL DESTINATION \"\${_dir}\" TYPE FILE FILES \"\${_rule}\")
  if(NOT _read)
    message(NOTICE \"korvex-tool: udev does not read \${_dir}. For the user at the seat to open \"
                   \"the shifter, copy the rule and reload udev:\\n\"
                   \"  sudo cp \${_dir}/70-korvex-shifter.rules /etc/udev/rules.d/\\n\"
                   \"  sudo udevadm control --reload\\n\"
                   \"then unplug the shifter and plug it in again.\")
  endif()
")
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/res/korvex-tool.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/res/korvex-tool.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/res/korvex-tool.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME org.korvex.korvex_tool.metainfo.xml)

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
