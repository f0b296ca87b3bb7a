# The patterns are defined in the 80-bit extended format, which only the x87 unit of x86-64
# processors provides as long double (with a 64-bit significand); the 6-byte real code also
# uses the x87's truncating store. On any other target the pictures would silently come out
# different, so the build stops here with one clear message instead.
#
# Allowed: any x86-64 target whose compiler gives long double the extended format, which
# includes Linux and the mingw-w64 cross build for Windows; and the browser build
# (Emscripten), which brings its own exact arithmetic for the extended format.
if(CMAKE_SYSTEM_NAME STREQUAL "Emscripten")
  return()
endif()

include(CheckCXXSourceCompiles)
set(_cs_saved_try_compile_type "${CMAKE_TRY_COMPILE_TARGET_TYPE}")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)  # a cross build need not link here
check_cxx_source_compiles([=[
#include <float.h>
#if !defined(__x86_64__)
#error "not an x86-64 target"
#endif
static_assert(LDBL_MANT_DIG == 64 && sizeof(long double) >= 10,
              "long double is not the 80-bit extended format");
int extended_format_present() { return 0; }
]=] CHROMASWIRLER_HAS_EXTENDED_FORMAT)
set(CMAKE_TRY_COMPILE_TARGET_TYPE "${_cs_saved_try_compile_type}")

if(NOT CHROMASWIRLER_HAS_EXTENDED_FORMAT)
  message(FATAL_ERROR
    "Chromaswirler needs an x86-64 target: its patterns are computed in the 80-bit extended "
    "format of the x87 unit (long double with a 64-bit significand). This target "
    "(${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR}, ${CMAKE_CXX_COMPILER_ID} "
    "${CMAKE_CXX_COMPILER_VERSION}) does not have it, and the pictures would come out wrong. "
    "Build for x86-64 (Linux, or Windows with mingw-w64), or the browser build with Emscripten.")
endif()
