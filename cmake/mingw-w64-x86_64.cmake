# Cross build for 64-bit Windows with Debian's mingw-w64 (GCC, POSIX threads).
# The test programs run under wine (ctest starts them through the emulator).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)

# Debian 12 does not put wine64 on PATH.
find_program(KORVEX_WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT KORVEX_WINE64)
  find_program(KORVEX_WINE64 wine64)
endif()
if(KORVEX_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVEX_WINE64})
endif()

# Static: the program and the tests need no DLL of the compiler beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Header-only libraries come from a folder of their own, laid out as /usr:
# searching the host's /usr/include would pull glibc's headers into the build.
set(KORVEX_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
if(NOT EXISTS ${KORVEX_HOST_HEADERS}/usr/include/nlohmann/json.hpp
   AND EXISTS /usr/include/nlohmann/json.hpp)
  file(COPY /usr/include/nlohmann DESTINATION ${KORVEX_HOST_HEADERS}/usr/include)
  file(COPY /usr/share/cmake/nlohmann_json DESTINATION ${KORVEX_HOST_HEADERS}/usr/share/cmake)
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${_triple} ${KORVEX_HOST_HEADERS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
