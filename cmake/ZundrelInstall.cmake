# The installed tree: programs in bin/, the platform library in lib/, the module in a folder of its
# own, catalogs, styles and samples in share/zundrel. Programs find them relative to themselves.
set(ZUNDREL_INSTALL_MODULEDIR lib/zundrel/modules)
set(ZUNDREL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/zundrel)

install(TARGETS zundrel_platform LIBRARY DESTINATION lib COMPONENT runtime)
if(TARGET Zundrel)
  install(TARGETS Zundrel LIBRARY DESTINATION ${ZUNDREL_INSTALL_MODULEDIR} COMPONENT runtime)
endif()
foreach(program zundrel zundrel-studio)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  endif()
endforeach()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/catalogs ${PROJECT_SOURCE_DIR}/resources/styles
        DESTINATION ${ZUNDREL_INSTALL_DATADIR} COMPONENT runtime PATTERN .gitkeep EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/ DESTINATION ${ZUNDREL_INSTALL_DATADIR}/samples COMPONENT runtime
        PATTERN .gitkeep EXCLUDE)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/zundrel-studio.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zundrel-studio.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/docs/zundrel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
