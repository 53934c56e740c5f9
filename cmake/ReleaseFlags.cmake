# The hardening Debian builds its packages with (dpkg-buildflags with
# hardening=+all): stack protector, fortified libc calls, full RELRO with
# immediate binding, and position-independent executables. Every target gets
# them, so that the libraries linked into the program are fortified too.
# _FORTIFY_SOURCE needs an optimised build (at -O0 glibc warns, and warnings
# are errors) and gets in the way of AddressSanitizer, so only the optimised
# build types have it, and never with the sanitizers. ELF targets only: the Windows cross build has its own.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong)
  if(NOT RUBRICA_SANITIZE)
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
