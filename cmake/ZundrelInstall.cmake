# The installed tree, in three components.
# runtime, without Qt: the journal runner in bin/; the platform library in the private folder
#   lib/zundrel/platform/, which the programs' and the module's run paths name; the module in
#   lib/zundrel/modules/; catalogs, styles and samples in share/zundrel/; the runner's manual page
#   and shell completions.
# studio: Zundrel Studio in bin/, its manual page, desktop entry and icon.
# dev, the SDK for module developers: the contracts in include/zundrel/, the platform library's
#   link-time name, the CMake package (find_package(Zundrel CONFIG)), the pkg-config file, the
#   module author's pages and the example.
# Programs and modules find what they need relative to their own location, so any prefix works.
include(CMakePackageConfigHelpers)

set(ZUNDREL_INSTALL_LIBDIR ${ZUNDREL_PLATFORM_LIBRARY_DIR})
set(ZUNDREL_INSTALL_MODULEDIR lib/zundrel/modules)
set(ZUNDREL_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
set(ZUNDREL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/zundrel)
set(ZUNDREL_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/zundrel)
# The SDK describes a library of one architecture: on a multiarch system it lies in that
# architecture's folder, where pkg-config looks when it cross-compiles too.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(ZUNDREL_INSTALL_ARCHDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
else()
  set(ZUNDREL_INSTALL_ARCHDIR lib)
endif()
set(ZUNDREL_INSTALL_CMAKEDIR ${ZUNDREL_INSTALL_ARCHDIR}/cmake/Zundrel)
set(ZUNDREL_INSTALL_PKGCONFIGDIR ${ZUNDREL_INSTALL_ARCHDIR}/pkgconfig)

install(TARGETS zundrel_platform LIBRARY DESTINATION ${ZUNDREL_INSTALL_LIBDIR} COMPONENT runtime
        NAMELINK_COMPONENT dev)
install(TARGETS Zundrel LIBRARY DESTINATION ${ZUNDREL_INSTALL_MODULEDIR} COMPONENT runtime)
install(TARGETS zundrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
# The studio is built when Qt 6 is wanted (ZUNDREL_BUILD_STUDIO).
if(TARGET zundrel-studio)
  install(TARGETS zundrel-studio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT studio)
endif()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/catalogs ${PROJECT_SOURCE_DIR}/resources/styles
        DESTINATION ${ZUNDREL_INSTALL_DATADIR} COMPONENT runtime PATTERN .gitkeep EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/ DESTINATION ${ZUNDREL_INSTALL_DATADIR}/samples COMPONENT runtime
        PATTERN .gitkeep EXCLUDE)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/zundrel-studio.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT studio)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zundrel-studio.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT studio)

# Manual pages and the change log are installed compressed, as the distribution keeps them.
find_program(ZUNDREL_GZIP gzip REQUIRED)
set(zundrel_compressed_files)
function(zundrel_compressed source compressed)
  get_filename_component(folder ${compressed} DIRECTORY)
  # -n leaves out the source's name and time, so that the file depends on its text alone.
  add_custom_command(OUTPUT ${compressed} COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                     COMMAND ${ZUNDREL_GZIP} -9 -n -c ${source} > ${compressed} DEPENDS ${source}
                     COMMENT "Compressing ${source}")
  set(zundrel_compressed_files ${zundrel_compressed_files} ${compressed} PARENT_SCOPE)
endfunction()
# Each program's page is made at build time from the description of its command line that its
# --help shows (apps/zundrel, apps/studio), and goes with the program.
function(zundrel_install_manual page component)
  if(NOT page)
    return()
  endif()
  get_filename_component(name ${page} NAME)
  zundrel_compressed(${page} ${PROJECT_BINARY_DIR}/share/man/man1/${name}.gz)
  set(zundrel_compressed_files ${zundrel_compressed_files} PARENT_SCOPE)
  install(FILES ${PROJECT_BINARY_DIR}/share/man/man1/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT ${component})
endfunction()
zundrel_install_manual("${ZUNDREL_RUNNER_MANUAL}" runtime)
zundrel_install_manual("${ZUNDREL_STUDIO_MANUAL}" studio)
if(ZUNDREL_BASH_COMPLETION)
  install(FILES ${ZUNDREL_BASH_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          COMPONENT runtime)
  install(FILES ${ZUNDREL_ZSH_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
          COMPONENT runtime)
endif()
set(zundrel_changelog ${PROJECT_BINARY_DIR}/share/doc/changelog.gz)
zundrel_compressed(${PROJECT_SOURCE_DIR}/packaging/changelog ${zundrel_changelog})
add_custom_target(zundrel_compressed_docs ALL DEPENDS ${zundrel_compressed_files})

# Each package carries the licence terms and the change log under its own name.
foreach(component_package runtime:zundrel studio:zundrel-studio dev:zundrel-dev)
  string(REPLACE ":" ";" pair ${component_package})
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${zundrel_changelog}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

# The SDK.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/PlatformContracts/ DESTINATION ${ZUNDREL_INSTALL_INCLUDEDIR} COMPONENT dev
        FILES_MATCHING PATTERN "*.h")
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ZundrelConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/sdk/ZundrelConfig.cmake
                              INSTALL_DESTINATION ${ZUNDREL_INSTALL_CMAKEDIR}
                              PATH_VARS ZUNDREL_INSTALL_INCLUDEDIR ZUNDREL_INSTALL_LIBDIR ZUNDREL_INSTALL_MODULEDIR
                                        ZUNDREL_INSTALL_BINDIR)
# Modules are built against one ABI: a package of another minor release (0.x) or major release is
# not taken.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/sdk/ZundrelConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/sdk/ZundrelConfig.cmake ${PROJECT_BINARY_DIR}/sdk/ZundrelConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/ZundrelModule.cmake
        DESTINATION ${ZUNDREL_INSTALL_CMAKEDIR} COMPONENT dev)
# The pkg-config file names its folders from its own place, so that any prefix works.
file(RELATIVE_PATH ZUNDREL_PKGCONFIG_TO_PREFIX /${ZUNDREL_INSTALL_PKGCONFIGDIR} /)
configure_file(${PROJECT_SOURCE_DIR}/cmake/zundrel.pc.in ${PROJECT_BINARY_DIR}/sdk/zundrel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/sdk/zundrel.pc DESTINATION ${ZUNDREL_INSTALL_PKGCONFIGDIR} COMPONENT dev)
# The module author's pages, beside the example they describe.
install(FILES ${PROJECT_SOURCE_DIR}/docs/modules.md ${PROJECT_SOURCE_DIR}/docs/formats.md
              ${PROJECT_SOURCE_DIR}/docs/resources.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zundrel-dev COMPONENT dev)
# The example module, to build against the installed SDK (docs/modules.md).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/hello-module DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zundrel-dev/examples
        COMPONENT dev)
