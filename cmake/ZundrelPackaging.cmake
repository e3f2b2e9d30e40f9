# A Debian package of the installed tree, with its run-time dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zundrel)
set(CPACK_PACKAGE_VENDOR "Zundrel developers")
set(CPACK_PACKAGE_CONTACT "Zundrel developers <zundrel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Parameter editing for a CAD/PLM platform, with a journal runner and a desktop studio")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The private platform library lives beside the programs' own search path, not in the system's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/lib)
# The studio needs a windowing platform plugin, which the Qt libraries only recommend; Qt's own
# translations (the standard buttons in French); and the SVG icon engine for its toolbar icons.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, libqt6svg6")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Zundrel edits, publishes and reorders typed parameters of a product.\n zundrel runs journals (scripted sessions) headlessly; zundrel-studio is the desktop application.")
include(CPack)
