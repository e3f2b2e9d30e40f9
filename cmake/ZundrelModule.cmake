# zundrel_add_module: builds a module that the Zundrel platform loads at run time. The platform's
# own module is built with it, and it is installed with the SDK (find_package(Zundrel CONFIG)), so
# that a module outside this tree is built the same way.
#
#   zundrel_add_module(<name> SOURCES <source>...
#                      [RESOURCES <folder>]
#                      [OUTPUT_DIRECTORY <folder>])
#
# Makes the MODULE library lib<name>.so: opened by the platform's module loader, never linked into
# a program. It is compiled as C++20 against the contracts alone and linked to the platform library
# (the target Zundrel::Contracts); its symbols are hidden but for those its sources mark QOR_EXPORT.
# Its sources hold the registration table in the section QOR_REGISTRATION_SECTION; the table is
# reached only through the linker's __start_/__stop_ symbols of that section, so the library is
# linked with -z nostart-stop-gc, which keeps the table when the module is linked with
# --gc-sections.
#
# RESOURCES names a folder holding catalogs/<locale>/<Catalog>.zcat and styles/<Style>.zstyle, and
# the icons of the commands the module offers in menus (icons/*.svg, icons/*.png): they are copied
# beside the library, where the platform looks for a loaded module's catalogs, styles and icons. OUTPUT_DIRECTORY is where the library and its resources go (default: modules/ in the
# current binary folder): the folder to hand to `zundrel --module-path`.
#
#   zundrel_install_module(<name> [DESTINATION <folder>] [COMPONENT <component>])
#
# Installs lib<name>.so and the catalogs, styles and icons of its RESOURCES beside it, into DESTINATION,
# relative to the installation prefix unless absolute (default: Zundrel_INSTALL_MODULEDIR,
# lib/zundrel/modules). Under the platform's own prefix the module loads with the platform's own;
# under any other, its folder is the one to give to `zundrel --module-path`.
function(zundrel_add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 module "" "RESOURCES;OUTPUT_DIRECTORY" "SOURCES")
  if(module_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zundrel_add_module(${name}): unknown arguments ${module_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT module_SOURCES)
    message(FATAL_ERROR "zundrel_add_module(${name}): no SOURCES")
  endif()
  if(NOT TARGET Zundrel::Contracts)
    message(FATAL_ERROR "zundrel_add_module(${name}): the target Zundrel::Contracts is missing "
                        "(call find_package(Zundrel CONFIG REQUIRED) first)")
  endif()
  set(output ${module_OUTPUT_DIRECTORY})
  if(NOT output)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/modules)
  endif()

  add_library(${name} MODULE ${module_SOURCES})
  target_link_libraries(${name} PRIVATE Zundrel::Contracts)
  target_compile_features(${name} PRIVATE cxx_std_20)
  target_link_options(${name} PRIVATE LINKER:-z,nostart-stop-gc)
  set_target_properties(${name} PROPERTIES PREFIX lib SUFFIX .so CXX_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON LIBRARY_OUTPUT_DIRECTORY ${output})

  if(NOT module_RESOURCES)
    return()
  endif()
  get_filename_component(resources ${module_RESOURCES} ABSOLUTE)
  set_target_properties(${name} PROPERTIES ZUNDREL_MODULE_RESOURCES ${resources})
  file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS ${resources}/catalogs/*.zcat ${resources}/styles/*.zstyle)
  # The icons of the commands it offers in a front end's menus: not resources enough on their own.
  file(GLOB_RECURSE icon_files CONFIGURE_DEPENDS ${resources}/icons/*.svg ${resources}/icons/*.png)
  if(NOT resource_files)
    message(FATAL_ERROR "zundrel_add_module(${name}): ${resources} holds no catalogs/<locale>/*.zcat "
                        "and no styles/*.zstyle")
  endif()
  set(copies)
  foreach(file IN LISTS resource_files icon_files)
    file(RELATIVE_PATH relative ${resources} ${file})
    add_custom_command(OUTPUT ${output}/${relative} COMMAND ${CMAKE_COMMAND} -E copy ${file} ${output}/${relative}
                       DEPENDS ${file} COMMENT "Copying ${relative} beside lib${name}.so" VERBATIM)
    list(APPEND copies ${output}/${relative})
  endforeach()
  add_custom_target(${name}_resources ALL DEPENDS ${copies})
  add_dependencies(${name} ${name}_resources)
endfunction()

function(zundrel_install_module name)
  cmake_parse_arguments(PARSE_ARGV 1 install "" "DESTINATION;COMPONENT" "")
  if(install_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zundrel_install_module(${name}): unknown arguments ${install_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${name})
    message(FATAL_ERROR "zundrel_install_module(${name}): no such target (make it with zundrel_add_module)")
  endif()
  set(destination ${install_DESTINATION})
  if(NOT destination)
    set(destination ${Zundrel_INSTALL_MODULEDIR})
  endif()
  if(NOT destination)
    set(destination lib/zundrel/modules)
  endif()
  set(component)
  if(install_COMPONENT)
    set(component COMPONENT ${install_COMPONENT})
  endif()
  install(TARGETS ${name} LIBRARY DESTINATION ${destination} ${component})
  get_target_property(resources ${name} ZUNDREL_MODULE_RESOURCES)
  if(resources)
    install(DIRECTORY ${resources}/ DESTINATION ${destination} ${component} FILES_MATCHING PATTERN "*.zcat"
            PATTERN "*.zstyle" PATTERN "icons/*.svg" PATTERN "icons/*.png")
  endif()
endfunction()
