# `cpack -G DEB` in the build folder makes a Debian package of what `cmake --install`
# installs, under /usr. Its Depends come from the program's shared libraries
# (dpkg-shlibdeps), plus what it loads without linking: the DejaVu faces the windows are
# laid out for (cmake/fonts.cmake) and Qt's Russian texts.
set(CPACK_PACKAGE_NAME ${BROVANTA_ID})
set(CPACK_PACKAGE_VENDOR "The ${PROJECT_NAME} developers")
set(CPACK_PACKAGE_CONTACT "The ${PROJECT_NAME} developers <packages@brovanta.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "makes a web gallery of a folder of JPEG photos")
set(CPACK_PACKAGE_DESCRIPTION
    "Brovanta writes a thumbnail of every photo of a folder and one HTML page that links \
each thumbnail to its photo, with file sizes, captions and an optional pop-up viewer. \
It has a window program and a command-line run (brovanta --generate FOLDER).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(REPLACE ";" ", " font_depends "${BROVANTA_FONT_PACKAGES}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${font_depends}, qt6-translations-l10n")
# The window program opens pages and the help in the desktop's browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
include(CPack)
