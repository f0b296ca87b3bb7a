# Cross build for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads compilers, which
# have std::thread). Programs that run during the build (the font generator, the test
# discovery) run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CHROMASWIRLER_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CHROMASWIRLER_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CHROMASWIRLER_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${CHROMASWIRLER_MINGW_PREFIX}-windres)

# The cross libraries: mingw's own, and those scripts/windows.sh builds into its prefix.
# try_compile re-reads this file in a project of its own: it needs the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CHROMASWIRLER_DEPS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${CHROMASWIRLER_MINGW_PREFIX} ${CHROMASWIRLER_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(CHROMASWIRLER_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CHROMASWIRLER_WINE})

# One file that needs nothing beside it: the C and C++ runtimes and winpthreads linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
