# The text mode's 8 x 16 font, generated at build time from a Linux console font of Debian's
# console-setup-linux. The Full*-VGA16 fonts draw the configuration screen's frame with real
# double lines; the Uni* fonts draw them single.
set(CHROMASWIRLER_FONT_FILE "/usr/share/consolefonts/FullGreek-VGA16.psf.gz"
    CACHE FILEPATH "8 x 16 PSF console font of the text mode")
if(NOT EXISTS "${CHROMASWIRLER_FONT_FILE}")
  message(FATAL_ERROR
    "The text-mode font ${CHROMASWIRLER_FONT_FILE} is missing. Install Debian's "
    "console-setup-linux (scripts/deps.sh run does it), or set CHROMASWIRLER_FONT_FILE to "
    "another 8 x 16 PSF font with double-line box drawing.")
endif()

find_package(ZLIB REQUIRED)
add_executable(chromaswirler_font_generator tools/psf_font_to_cpp.cpp)
target_include_directories(chromaswirler_font_generator PRIVATE src)
target_link_libraries(chromaswirler_font_generator PRIVATE ZLIB::ZLIB)

set(CHROMASWIRLER_FONT_OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/generated/platform/font_glyphs.cpp")
add_custom_command(
  OUTPUT "${CHROMASWIRLER_FONT_OUTPUT}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/generated/platform"
  COMMAND chromaswirler_font_generator "${CHROMASWIRLER_FONT_FILE}" "${CHROMASWIRLER_FONT_OUTPUT}"
  DEPENDS chromaswirler_font_generator "${CHROMASWIRLER_FONT_FILE}"
  COMMENT "Generating the text-mode font from ${CHROMASWIRLER_FONT_FILE}"
  VERBATIM)
set(CHROMASWIRLER_FONT_SOURCES "${CHROMASWIRLER_FONT_OUTPUT}")
