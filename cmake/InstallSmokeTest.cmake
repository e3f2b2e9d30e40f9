# Installs the build into a fresh prefix and replays the installed tour from another folder, so that
# a resource or a path that only works from the build tree fails.
# Inputs: BUILD_DIR, PREFIX.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE install_result OUTPUT_QUIET)
if(NOT install_result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${install_result}")
endif()
set(work_dir ${PREFIX}/elsewhere)
file(MAKE_DIRECTORY ${work_dir})
execute_process(COMMAND ${PREFIX}/bin/zundrel replay --strict ${PREFIX}/share/zundrel/samples/tour.zjl
                WORKING_DIRECTORY ${work_dir} RESULT_VARIABLE replay_result
                OUTPUT_VARIABLE replay_output ERROR_VARIABLE replay_error)
if(NOT replay_result EQUAL 0)
  message(FATAL_ERROR "installed zundrel replay failed (${replay_result}):\n${replay_output}\n${replay_error}")
endif()
message(STATUS "installed tour replayed")
