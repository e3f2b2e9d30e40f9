# Warnings are shown in every target of the project; they are errors only with ZUNDREL_WERROR (the
# project's presets and CI), never in a build that someone else configures with another compiler.
function(zundrel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZUNDREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror -Wno-error=deprecated-declarations)
  endif()
endfunction()

# Libraries show only what is marked for export.
function(zundrel_hidden_visibility target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
