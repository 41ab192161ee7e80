# The Debian package: `cmake --build --preset release --target package`
# makes korvex-tool_VERSION_amd64.deb in the build folder. Included after
# the install rules.

find_program(KORVEX_GZIP gzip)
if(KORVEX_GZIP)
  # Debian ships manual pages, changelogs and larger documents compressed,
  # reproducibly (-n).
  set(_korvex_pkgdoc "${CMAKE_CURRENT_BINARY_DIR}/package-doc")
  add_custom_command(
    OUTPUT ${_korvex_pkgdoc}/korvex-tool.1.gz ${_korvex_pkgdoc}/changelog.gz
           ${_korvex_pkgdoc}/README.md.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_korvex_pkgdoc}
    COMMAND ${KORVEX_GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/res/korvex-tool.1 > ${_korvex_pkgdoc}/korvex-tool.1.gz
    COMMAND ${KORVEX_GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/res/debian/changelog > ${_korvex_pkgdoc}/changelog.gz
    COMMAND ${KORVEX_GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/README.md > ${_korvex_pkgdoc}/README.md.gz
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/res/korvex-tool.1 ${CMAKE_CURRENT_SOURCE_DIR}/res/debian/changelog
            ${CMAKE_CURRENT_SOURCE_DIR}/README.md
    VERBATIM)
  add_custom_target(korvex_package_doc ALL
    DEPENDS ${_korvex_pkgdoc}/korvex-tool.1.gz ${_korvex_pkgdoc}/changelog.gz
            ${_korvex_pkgdoc}/README.md.gz)
  # Building the program alone (scripts/run.sh) makes them too, so that
  # `cmake --install` finds them afterwards.
  if(TARGET korvex-tool)
    add_dependencies(korvex-tool korvex_package_doc)
  endif()
  install(FILES ${_korvex_pkgdoc}/korvex-tool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${_korvex_pkgdoc}/changelog.gz ${_korvex_pkgdoc}/README.md.gz
                ${CMAKE_CURRENT_SOURCE_DIR}/res/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The README's links lead into docs/: the folder goes beside it, with the
  # screenshots the documents show.
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
          FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
else()
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/res/korvex-tool.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvex-tool)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "korvex-tool maintainers <korvex-tool@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calibrate, test and fine-tune the Korvex USB gear shifter")
# CPack puts the summary on the first line and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "korvex-tool finds the Korvex USB gear shifter and leads the user through its\ncalibration, a test of every gate and the fine-tuning of the boundaries\nbetween the gears, for the H-pattern gate and for the sequential mode.\nFrom a terminal it lists the attached shifters, prints what a shifter\nstores, and saves or restores its calibration as a JSON file.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Without Qt's Wayland platform plugin the window opens only on X11; without
# Qt's catalogues its own buttons and file dialog stay English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Installed under a staging DESTDIR with the prefix /usr, so the udev rule's
# install step sees the package's own prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
