# Release builds for Linux are hardened as Debian builds its packages: checked
# buffer sizes in the C library calls (_FORTIFY_SOURCE, which needs the
# optimiser, so not in Debug builds), stack protectors, and relocations made
# read-only and bound at start-up. Some compilers define _FORTIFY_SOURCE
# themselves, hence the -U first. The sanitizer and fuzz builds keep their own
# checks and go without; so does Windows.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
   AND NOT ZEDRAX_SANITIZE AND NOT ZEDRAX_FUZZ)
  set(release "$<CONFIG:Release>")
  add_compile_options("$<${release}:-U_FORTIFY_SOURCE>" "$<${release}:-D_FORTIFY_SOURCE=2>"
                      "$<${release}:-fstack-protector-strong>")
  add_link_options("$<${release}:-Wl,-z,relro,-z,now>")
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    set(ZEDRAX_HARDENED ON)
  endif()
endif()
