# CaDiCaL built from its source tree (Debian's source package cadical) for a
# build that cannot use the host's library: the WebAssembly build. The
# library's sources only, not its two programs (cadical.cpp, mobical.cpp);
# NBUILD, as Debian builds it, lets version.cpp do without the configure
# script's build.hpp.
file(GLOB ZEDRAX_CADICAL_SOURCES ${ZEDRAX_CADICAL_SOURCE}/src/*.cpp)
list(FILTER ZEDRAX_CADICAL_SOURCES EXCLUDE REGEX "/(cadical|mobical)\\.cpp$")
if(NOT EXISTS ${ZEDRAX_CADICAL_SOURCE}/src/cadical.hpp OR NOT ZEDRAX_CADICAL_SOURCES)
  message(FATAL_ERROR "ZEDRAX_CADICAL_SOURCE=${ZEDRAX_CADICAL_SOURCE} holds no CaDiCaL source tree (src/cadical.hpp)")
endif()
add_library(zedrax_cadical STATIC ${ZEDRAX_CADICAL_SOURCES})
target_compile_definitions(zedrax_cadical PRIVATE NBUILD NDEBUG)
# Its code is its own: built as its authors build it, without our warnings.
target_compile_options(zedrax_cadical PRIVATE -w -O3)
target_include_directories(zedrax_cadical SYSTEM INTERFACE ${ZEDRAX_CADICAL_SOURCE}/src)
add_library(zedrax::cadical ALIAS zedrax_cadical)
message(STATUS "CaDiCaL built from ${ZEDRAX_CADICAL_SOURCE}")
