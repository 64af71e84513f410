# Cross-building the Windows programs with MinGW-w64 (Debian g++-mingw-w64-x86-64):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The posix-threads compiler carries the whole C++20 library; the programs are
# linked statically so that the .exe files need only the system DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Libraries and headers come from the MinGW tree. CLI11 and nlohmann's JSON
# library are header-only and are taken from the host, through a directory that
# holds nothing but their headers: the host's /usr/include itself must never
# reach the cross compiler.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
foreach(library CLI nlohmann)
  if(EXISTS /usr/include/${library} AND NOT EXISTS ${host_headers}/include/${library})
    file(MAKE_DIRECTORY ${host_headers}/include)
    file(CREATE_LINK /usr/include/${library} ${host_headers}/include/${library} SYMBOLIC)
  endif()
endforeach()
list(APPEND CMAKE_FIND_ROOT_PATH ${host_headers})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
