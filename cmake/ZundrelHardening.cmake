# The hardening the distribution builds its own packages with (dpkg-buildflags' defaults): the C
# library's fortified functions, which check the sizes of the buffers they write; a stack
# protector; and relocations made read-only and bound when a program or library is loaded (RELRO
# and BIND_NOW), so that no table of function addresses stays writable. Position-independent
# executables are the compiler's default already.
# Left out of the sanitizer and fuzz builds: the sanitizers check the same calls themselves, and
# the fortified ones would hide those calls from them.
if(ZUNDREL_SANITIZE OR ZUNDREL_FUZZ)
  return()
endif()
# The fortified functions need the optimizer (only the optimizing build types have it) and are
# not defined twice when a compiler already defines them.
set(zundrel_optimized $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
add_compile_options($<${zundrel_optimized}:-U_FORTIFY_SOURCE> $<${zundrel_optimized}:-D_FORTIFY_SOURCE=2>
                    -fstack-protector-strong)
add_link_options(LINKER:-z,relro LINKER:-z,now)
