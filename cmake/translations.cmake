# The catalogues of the user's language: po/LANG.po compiled by msgfmt into
# the build's locale/ folder beside the program (which uses it when run from
# the build tree) and installed to share/locale/LANG/LC_MESSAGES.
include(GNUInstallDirs)
find_program(KORVEX_MSGFMT msgfmt REQUIRED)
find_program(KORVEX_XGETTEXT xgettext REQUIRED)
find_program(KORVEX_MSGMERGE msgmerge REQUIRED)

set(KORVEX_LANGUAGES de fr es)
set(KORVEX_BUILD_LOCALEDIR ${CMAKE_BINARY_DIR}/locale)

set(_korvex_mos)
foreach(lang ${KORVEX_LANGUAGES})
  set(_po ${CMAKE_CURRENT_SOURCE_DIR}/po/${lang}.po)
  set(_dir ${KORVEX_BUILD_LOCALEDIR}/${lang}/LC_MESSAGES)
  add_custom_command(
    OUTPUT ${_dir}/korvex-tool.mo
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
    COMMAND ${KORVEX_MSGFMT} --check -o ${_dir}/korvex-tool.mo ${_po}
    DEPENDS ${_po}
    COMMENT "Compiling the ${lang} catalogue")
  list(APPEND _korvex_mos ${_dir}/korvex-tool.mo)
  install(FILES ${_dir}/korvex-tool.mo DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES)
endforeach()
add_custom_target(translations ALL DEPENDS ${_korvex_mos})

# Where the installed program finds its catalogues: relative to itself
# first (a package unpacked anywhere, a DESTDIR), else the prefix's folder.
file(RELATIVE_PATH _korvex_locale_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LOCALEDIR})
target_compile_definitions(korvex_platform PRIVATE
                           KORVEX_LOCALEDIR="${CMAKE_INSTALL_FULL_LOCALEDIR}"
                           KORVEX_LOCALEDIR_FROM_BINDIR="${_korvex_locale_from_bin}")

# `cmake --build --preset dev --target update-translations` writes the
# template from the sources and merges it into every catalogue.
add_custom_target(update-translations
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/translations.sh update
  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
  VERBATIM)
