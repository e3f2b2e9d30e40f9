# Three Debian packages of the installed tree: zundrel (the runtime component: the journal runner,
# platform library, module, resources; no Qt), zundrel-studio (the studio and what it needs of Qt)
# and zundrel-dev (the SDK for module developers). Run-time dependencies are found by
# dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zundrel)
set(CPACK_PACKAGE_VENDOR "Zundrel developers")
# A distributor building its own packages names itself here.
set(ZUNDREL_PACKAGE_CONTACT "Zundrel developers <developers@zundrel.example>"
    CACHE STRING "Maintainer of the Debian packages: name and mail address")
set(CPACK_PACKAGE_CONTACT ${ZUNDREL_PACKAGE_CONTACT})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_STRIP_FILES ON)

# The version of the packages is the top entry of the change log.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog zundrel_changelog_top LIMIT_COUNT 1)
if(NOT zundrel_changelog_top MATCHES "^zundrel \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the top entry is not version ${PROJECT_VERSION}: ${zundrel_changelog_top}")
endif()

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
if(TARGET zundrel-studio)
  list(APPEND CPACK_COMPONENTS_ALL studio)
endif()

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME zundrel)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
# The platform library is private to the package (no shlibs file, no ldconfig): dpkg-shlibdeps
# finds it in the build tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
# A description's first line is its synopsis; CPack indents the others and turns an empty line into
# the paragraph mark.
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "parameter editing for a CAD/PLM platform
Zundrel edits, publishes and reorders the typed parameters of a product:
values, limits, tolerances, precisions, authorized and multiple values.

This package holds the platform, the Zundrel module and zundrel, which runs
journals (scripted sessions) without a screen, checks model files and moves
products in and out of repositories. It needs no graphical libraries; the
desktop application is in zundrel-studio.")

set(CPACK_DEBIAN_STUDIO_PACKAGE_NAME zundrel-studio)
set(CPACK_DEBIAN_STUDIO_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_STUDIO_PACKAGE_SECTION science)
# The studio runs on the platform and the module of this very release; it needs a windowing
# platform plugin, which the Qt libraries only recommend, Qt's own translations (the standard
# buttons in French), and the SVG icon engine for its toolbar icons.
set(CPACK_DEBIAN_STUDIO_PACKAGE_DEPENDS
    "zundrel (= ${PROJECT_VERSION}), qt6-qpa-plugins, qt6-translations-l10n, libqt6svg6")
set(CPACK_COMPONENT_STUDIO_DESCRIPTION
    "desktop application for Zundrel parameter editing
Zundrel Studio shows a product's objects and parameters and edits, publishes
and reorders them through the Zundrel module, with undo, journals recorded
and replayed, CSV exchange and products shared in repositories.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME zundrel-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "zundrel (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "SDK for writing Zundrel modules
The contracts of the Zundrel platform (C++ headers), a CMake package
(find_package(Zundrel CONFIG), zundrel_add_module) and a pkg-config file,
with which a module outside the Zundrel sources is built and then loaded
by zundrel --module-path. An example module is in
/usr/share/doc/zundrel-dev/examples.")
include(CPack)
