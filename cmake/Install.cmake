# What `cmake --install` puts where (GNU directory names under any prefix, DESTDIR respected),
# and the Debian package that CPack makes of it.
include(GNUInstallDirs)

option(CHROMASWIRLER_SCREENSAVER
  "Install the screensaver parts: the link in the xscreensaver hack folder, its settings-dialog description and the MATE/Xfce screensaver entry"
  ON)
set(CHROMASWIRLER_APP_ID "org.chromaswirler.Chromaswirler" CACHE STRING "AppStream component ID")
# Addresses only where they really exist: empty leaves them out of the metadata and the
# package, which a validator would otherwise try to reach.
set(CHROMASWIRLER_HOMEPAGE "" CACHE STRING "Project home page (empty: none named)")
set(CHROMASWIRLER_SCREENSHOT_URL "" CACHE STRING
  "Where the AppStream screenshot (docs/screenshot.png) is published (empty: no screenshot)")
set(CHROMASWIRLER_LICENSE "MIT" CACHE STRING "SPDX expression of the program's licence")
# The package's maintainer is whoever makes it: by default the author of the commit it is
# built from, so that the same commit gives the same package on every machine.
set(default_maintainer "")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 "--format=%an <%ae>"
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    OUTPUT_VARIABLE default_maintainer OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
set(CHROMASWIRLER_MAINTAINER "${default_maintainer}" CACHE STRING
  "Maintainer field of the Debian package and its changelog, \"Name <address>\"")
if(NOT CHROMASWIRLER_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(WARNING "CHROMASWIRLER_MAINTAINER is \"${CHROMASWIRLER_MAINTAINER}\", not \"Name <address>\": "
    "the Debian package needs one (cmake -DCHROMASWIRLER_MAINTAINER=...)")
endif()

# The optional parts of the AppStream metadata.
set(metainfo_links "")
if(CHROMASWIRLER_HOMEPAGE)
  string(APPEND metainfo_links "  <url type=\"homepage\">${CHROMASWIRLER_HOMEPAGE}</url>\n")
endif()
if(CHROMASWIRLER_SCREENSHOT_URL)
  string(APPEND metainfo_links "  <screenshots>
    <screenshot type=\"default\">
      <caption>Mirror mode 2 with the Tricolor palette</caption>
      <image type=\"source\" width=\"1280\" height=\"960\">${CHROMASWIRLER_SCREENSHOT_URL}</image>
    </screenshot>
  </screenshots>\n")
endif()

find_program(GZIP_PROGRAM gzip REQUIRED)
set(data_out ${CMAKE_CURRENT_BINARY_DIR}/data)
file(MAKE_DIRECTORY ${data_out})

# Debian wants manual pages and its changelog compressed with gzip -9n: best compression, no
# time stamp or name inside, so that the package is the same from build to build.
function(chromaswirler_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP_PROGRAM} -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()
chromaswirler_gzip(${CMAKE_CURRENT_SOURCE_DIR}/data/chromaswirler.6 ${data_out}/chromaswirler.6.gz)
configure_file(data/debian/changelog.in ${data_out}/changelog @ONLY)
chromaswirler_gzip(${data_out}/changelog ${data_out}/changelog.gz)
chromaswirler_gzip(${CMAKE_CURRENT_SOURCE_DIR}/data/chromaswirler-saver.1
  ${data_out}/chromaswirler-saver.1.gz)
add_custom_target(chromaswirler_data ALL DEPENDS ${data_out}/chromaswirler.6.gz ${data_out}/changelog.gz
  ${data_out}/chromaswirler-saver.1.gz)

configure_file(data/chromaswirler.metainfo.xml.in
  ${data_out}/${CHROMASWIRLER_APP_ID}.metainfo.xml @ONLY)

install(TARGETS chromaswirler RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The build tree holds chromaswirler-saver beside the program as the install does.
configure_file(data/chromaswirler-saver ${CMAKE_CURRENT_BINARY_DIR}/chromaswirler-saver COPYONLY)
# The window module, where the program looks for it from its own directory.
install(TARGETS chromaswirler_sdl LIBRARY DESTINATION ${CHROMASWIRLER_MODULE_DIR})
install(FILES ${data_out}/chromaswirler.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES data/chromaswirler.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${data_out}/${CHROMASWIRLER_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 48 128 256)
  install(FILES data/icons/hicolor/${size}x${size}/apps/chromaswirler.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES data/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES data/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME chromaswirler)
install(FILES ${data_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
  RENAME changelog.Debian.gz)

if(CHROMASWIRLER_SCREENSAVER)
  # The daemon looks for its hacks in its own folder: a relative link there to the program,
  # so that the installed tree can be moved (DESTDIR, a package) and still hold.
  set(hack_dir ${CMAKE_INSTALL_FULL_LIBEXECDIR}/xscreensaver)
  file(RELATIVE_PATH hack_target ${hack_dir} ${CMAKE_INSTALL_FULL_BINDIR}/chromaswirler)
  file(MAKE_DIRECTORY ${data_out}/hack)
  file(CREATE_LINK ${hack_target} ${data_out}/hack/chromaswirler SYMBOLIC)
  install(FILES ${data_out}/hack/chromaswirler DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
  install(FILES data/xscreensaver/chromaswirler.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
  install(FILES data/screensavers/chromaswirler.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
  # The screen saver of a Wayland session's idle manager, beside the program it starts.
  install(PROGRAMS data/chromaswirler-saver DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${data_out}/chromaswirler-saver.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME chromaswirler)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${CHROMASWIRLER_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animated colour-pattern display and screensaver")
set(CPACK_PACKAGE_DESCRIPTION
  "Chromaswirler computes one of 69 mathematical patterns over a field of
320 by 200 colour indices and builds mirror-symmetric pictures from a
small window of that field that bounces across it, animated only by
rotating the 256 colour registers, as the full-screen colour-pattern
displays of the DOS and VGA days did. It runs full screen, in a window,
or as a screensaver in the window of xscreensaver, MATE or Xfce.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The first packaging of this version; the changelog is then changelog.Debian.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(CHROMASWIRLER_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CHROMASWIRLER_HOMEPAGE}")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver")
# No maintainer scripts: the ldconfig calls CPack adds for the private window module go again.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebWithoutLdconfig.cmake)
include(CPack)
