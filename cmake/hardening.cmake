# Debian's hardening flags, as dpkg-buildflags gives them to every package:
# buffer checks of the C library, stack protection, format strings that are
# never data, read-only relocations bound at start, and position-independent
# programs. The C library's checks need the optimiser, so a debug build goes
# without them; the sanitizer builds turn the whole option off.
option(MORVEL_HARDENING "Build with Debian's hardening flags" ON)

if(MORVEL_HARDENING)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  add_compile_options(-fstack-protector-strong -Wformat
    -Werror=format-security)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
