# Cross-compiles the Windows engine with Debian's MinGW-w64 (package mingw-w64):
#   cmake -S . -B build-mingw --toolchain cmake/mingw-w64.cmake
# The executables are linked statically, so they run from any folder with no MinGW DLLs beside
# them. GoogleTest and Google Benchmark are not available for this target: the unit tests and
# the micro benchmarks stay off, and the Windows executables are checked under Wine from the
# Linux build instead (tests/windows).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OSTREL_MINGW_PREFIX x86_64-w64-mingw32)
# The posix flavour of the compiler: its C++ library has the full std::thread support.
set(CMAKE_C_COMPILER ${OSTREL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OSTREL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${OSTREL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${OSTREL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(BUILD_TESTING OFF CACHE BOOL "The tests need GoogleTest, which MinGW-w64 lacks here")
set(OSTREL_BENCHMARKS OFF CACHE BOOL "Google Benchmark is not available for MinGW-w64")
