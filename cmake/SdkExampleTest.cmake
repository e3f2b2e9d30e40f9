# Installs the build into a fresh prefix, builds the example module from the installed copy against
# the installed SDK alone (the CMake package, then the pkg-config file), installs it under a prefix
# of its own given relative to the working folder, and replays the example's journal strictly with
# the installed zundrel loading that module (through the package's Zundrel::zundrel too, and with a
# JUnit report), then starts the module's menu command from the studio's Parameter menu (the
# studio's Qt Test, offscreen, on the installed module), so that anything a module developer needs
# but the SDK lacks fails here.
# Inputs: BUILD_DIR, PREFIX, GENERATOR, CXX_COMPILER, PKG_CONFIG (empty: the pkg-config build is
# left out), PKG_CONFIG_DIR, the pkg-config folder relative to the prefix, and STUDIO_TEST, the
# studio's test of the modules' menu commands (empty: no studio in this build).
function(run step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${step} failed (${result}):\n${output}")
  endif()
  message(STATUS "${step}: done")
endfunction()

file(REMOVE_RECURSE ${PREFIX})
run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}/usr)
set(example ${PREFIX}/usr/share/doc/zundrel-dev/examples/hello-module)
set(zundrel ${PREFIX}/usr/bin/zundrel)

# The CMake package: the example's own two commands, with the prefix in the search path.
run("configure the example" ${CMAKE_COMMAND} -S ${example} -B ${PREFIX}/hello-cmake -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${PREFIX}/usr)
run("build the example" ${CMAKE_COMMAND} --build ${PREFIX}/hello-cmake)
run("replay the example's journal" ${zundrel} --quiet --module-path ${PREFIX}/hello-cmake/modules
    replay --strict ${example}/hello.zjl)
# The example's own test, through the imported target of the runner.
run("run the example's tests" ${CMAKE_CTEST_COMMAND} --test-dir ${PREFIX}/hello-cmake --output-on-failure)
if(NOT EXISTS ${PREFIX}/hello-cmake/hello-journal.xml)
  message(FATAL_ERROR "the example's test wrote no JUnit report")
endif()

# Installed under a relative prefix, the module and its resources land there and nowhere else.
run("install the example under a relative prefix" ${CMAKE_COMMAND} -E chdir ${PREFIX} ${CMAKE_COMMAND} --install
    hello-cmake --prefix hello-stage)
set(staged ${PREFIX}/hello-stage/lib/zundrel/modules)
foreach(file libHello.so catalogs/en/HelloGreetCmd.zcat catalogs/fr/HelloGreetCmd.zcat
             styles/HelloGreetingCtl.QORSYPStyle.zstyle icons/HelloGreet.svg)
  if(NOT EXISTS ${staged}/${file})
    message(FATAL_ERROR "the example's installation lacks ${staged}/${file}")
  endif()
endforeach()
if(EXISTS ${PREFIX}/usr/lib/zundrel/modules/libHello.so)
  message(FATAL_ERROR "the example installed under a prefix of its own wrote into the platform's")
endif()
set(report ${PREFIX}/hello-stage/results.xml)
run("replay the example's journal from its installation" ${zundrel} --quiet --module-path ${staged}
    replay --strict --junit ${report} ${example}/hello.zjl)
file(READ ${report} junit)
if(NOT junit MATCHES "<testsuite name=\"zundrel replay\" tests=\"1\" failures=\"0\" errors=\"0\"")
  message(FATAL_ERROR "the JUnit report of the example's journal is not one passed test case:\n${junit}")
endif()

# The module's Greet, used by a person: in the studio's Parameter menu and toolbar with its label,
# keys and icon from the installation, started from the menu, its journal replayed.
if(STUDIO_TEST)
  run("start the example's command from the studio's menu" ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
      ZUNDREL_HELLO_MODULE_DIR=${staged} ${STUDIO_TEST})
endif()

if(NOT PKG_CONFIG)
  return()
endif()
# The pkg-config file: the same module built by one compiler command, its resources beside it.
set(ENV{PKG_CONFIG_PATH} ${PREFIX}/usr/${PKG_CONFIG_DIR})
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs zundrel RESULT_VARIABLE result OUTPUT_VARIABLE flags
                ERROR_VARIABLE error OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "pkg-config --cflags --libs zundrel failed:\n${error}")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
file(GLOB sources ${example}/src/*.cpp)
set(modules ${PREFIX}/hello-pkg-config)
file(MAKE_DIRECTORY ${modules})
file(COPY ${example}/resources/catalogs ${example}/resources/styles ${example}/resources/icons DESTINATION ${modules})
run("build the example with pkg-config" ${CXX_COMPILER} -std=c++20 -fPIC -shared -fvisibility=hidden
    -fvisibility-inlines-hidden ${sources} ${flags} -o ${modules}/libHello.so)
run("replay the example's journal (pkg-config build)" ${zundrel} --quiet --module-path ${modules}
    replay --strict ${example}/hello.zjl)
