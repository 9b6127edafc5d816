# Cross-building the Windows programs with MinGW-w64 (64-bit, posix threads
# flavour, for std::thread and std::mutex): cmake -DCMAKE_TOOLCHAIN_FILE=<this>.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SHOW_MINGW_TRIPLE x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER ${SHOW_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER ${SHOW_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER ${SHOW_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW sysroot only; programs (the
# native data generators are not built here) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${SHOW_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs are run under Wine (gtest_discover_tests and try_run).
find_program(SHOW_WINE wine)
if(SHOW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SHOW_WINE})
endif()
