# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (the
# "posix" thread model, needed for std::thread and std::jthread).
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
#
# Programs and the engine's DLL are linked statically, so an .exe or the DLL
# imports only system DLLs (no libstdc++ or winpthread DLL to ship).
# Test programs run through Wine (ctest and gtest_discover_tests use the
# emulator). Extra prefixes with cross-built libraries (zint, for instance)
# go into CMAKE_FIND_ROOT_PATH through PAVONIS_WINDOWS_PREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PAVONIS_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PAVONIS_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PAVONIS_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PAVONIS_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PAVONIS_MINGW_TRIPLET})
if(PAVONIS_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${PAVONIS_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)

find_program(PAVONIS_WINE wine)
if(PAVONIS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PAVONIS_WINE})
endif()
