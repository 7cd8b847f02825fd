# `cpack -G DEB` in the build folder makes a Debian package of what `cmake --install`
# installs, under /usr. Its Depends come from the program's shared libraries
# (dpkg-shlibdeps), plus what it loads without linking: libheif, opened for the first HEIF
# photo, the DejaVu faces the windows are laid out for (cmake/fonts.cmake) and Qt's
# Russian texts.
set(CPACK_PACKAGE_NAME ${BROVANTA_ID})
set(CPACK_PACKAGE_VENDOR "The ${PROJECT_NAME} developers")
set(CPACK_PACKAGE_CONTACT "The ${PROJECT_NAME} developers <packages@brovanta.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "makes a web gallery of a folder of JPEG photos")
# Lines of fewer than 80 characters: the control file shows each after a space.
set(CPACK_PACKAGE_DESCRIPTION "\
Brovanta writes a thumbnail of every photo of a folder into a sub-folder and
one HTML page that links each thumbnail to its photo, with file sizes, captions
and an optional pop-up viewer. A second run over the same folder makes only the
thumbnails whose photo or settings changed.

It has a window program, in Russian or English, and a command-line run
(brovanta --generate FOLDER).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The control files root's and 0644/0755, as dpkg and lintian want them.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# No Homepage field: the project has no page on the web yet, and a field that names an
# address that does not resolve helps no one (CPack would take project()'s).
set(CPACK_PACKAGE_HOMEPAGE_URL "")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(REPLACE ";" ", " font_depends "${BROVANTA_FONT_PACKAGES}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "${BROVANTA_LIBHEIF_DEPENDS}, ${font_depends}, qt6-translations-l10n")
# The window program opens pages and the help in the desktop's browser.
# On a Wayland session Qt needs its Wayland platform plugin, else it falls back to X.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland")

# The package's own documents, installed with the rest: the copyright file in Debian's machine-readable format, and
# the changelog, a native package's changelog.gz, in Debian's format, for this version.
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${BROVANTA_ID})
execute_process(COMMAND date -u -R -d "${BROVANTA_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE BROVANTA_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
                   COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/debian/changelog
                   DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${BROVANTA_ID})
include(CPack)
