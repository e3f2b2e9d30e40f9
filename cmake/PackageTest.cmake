# Makes the Debian packages of the build into a folder of the test's own and checks how the tree is
# split between them: the runtime package holds the runner and pulls no Qt library, the studio's
# holds the studio and depends on this very runtime, the SDK's holds the author's pages.
# Inputs: BUILD_DIR, PREFIX, VERSION, STUDIO (whether the studio is built).
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${PREFIX}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed (${result}):\n${output}")
endif()

function(package_field package field out)
  execute_process(COMMAND dpkg-deb -f ${PREFIX}/${package}_${VERSION}_amd64.deb ${field} RESULT_VARIABLE result
                  OUTPUT_VARIABLE value ERROR_VARIABLE error OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -f ${package} ${field} failed: ${error}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(package_files package out)
  execute_process(COMMAND dpkg-deb -c ${PREFIX}/${package}_${VERSION}_amd64.deb RESULT_VARIABLE result
                  OUTPUT_VARIABLE value ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -c ${package} failed: ${error}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(expect_file package files path)
  if(NOT files MATCHES " \\./${path}( -> [^\n]*)?\n")
    message(FATAL_ERROR "${package} lacks /${path}")
  endif()
endfunction()

package_field(zundrel Depends runtime_depends)
string(TOLOWER "${runtime_depends}" runtime_depends_lower)
if(runtime_depends_lower MATCHES "qt")
  message(FATAL_ERROR "the zundrel package depends on Qt: ${runtime_depends}")
endif()
package_files(zundrel runtime_files)
foreach(path usr/bin/zundrel usr/lib/zundrel/platform/libzundrel-platform.so.0 usr/lib/zundrel/modules/libZundrel.so
             usr/share/man/man1/zundrel.1.gz usr/share/bash-completion/completions/zundrel
             usr/share/zsh/vendor-completions/_zundrel usr/share/doc/zundrel/copyright)
  expect_file(zundrel "${runtime_files}" ${path})
endforeach()
if(runtime_files MATCHES "zundrel-studio")
  message(FATAL_ERROR "the zundrel package holds the studio's files:\n${runtime_files}")
endif()

package_files(zundrel-dev dev_files)
foreach(path usr/share/doc/zundrel-dev/modules.md usr/share/doc/zundrel-dev/formats.md
             usr/share/doc/zundrel-dev/resources.md usr/share/doc/zundrel-dev/copyright)
  expect_file(zundrel-dev "${dev_files}" ${path})
endforeach()

if(NOT STUDIO)
  return()
endif()
package_field(zundrel-studio Depends studio_depends)
if(NOT studio_depends MATCHES "^zundrel \\(= ${VERSION}\\), " OR NOT studio_depends MATCHES "libqt6widgets6")
  message(FATAL_ERROR "the zundrel-studio package does not depend on zundrel ${VERSION} and Qt: ${studio_depends}")
endif()
package_files(zundrel-studio studio_files)
foreach(path usr/bin/zundrel-studio usr/share/man/man1/zundrel-studio.1.gz
             usr/share/applications/zundrel-studio.desktop usr/share/doc/zundrel-studio/copyright)
  expect_file(zundrel-studio "${studio_files}" ${path})
endforeach()
message(STATUS "the packages are split as they should be")
