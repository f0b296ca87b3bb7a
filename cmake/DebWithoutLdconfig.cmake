# Run by CPack after it has made the packages (CPACK_POST_BUILD_SCRIPTS).
#
# CPack's Debian generator writes a postinst and a postrm that call ldconfig whenever a shared
# object lies in /usr/lib or one folder below it, and it has no switch to leave them out. Our
# only shared object is the window module in /usr/lib/chromaswirler: a private module that the
# program loads by its path, in a folder ldconfig never reads, so the calls do nothing but cost
# every install a cache rebuild (and Debian wants ldconfig run by its trigger, not by hand).
# This takes the two scripts out again, and only when they are exactly CPack's ldconfig calls:
# a script with anything else in it stays, and so does the package.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  find_program(DPKG_DEB_PROGRAM dpkg-deb)
  if(NOT DPKG_DEB_PROGRAM)
    message(WARNING "dpkg-deb not found: ${package} keeps CPack's ldconfig calls")
    continue()
  endif()
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/without-ldconfig")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND ${DPKG_DEB_PROGRAM} --raw-extract "${package}" "${tree}"
    COMMAND_ERROR_IS_FATAL ANY)
  set(removed "")
  foreach(script_and_action postinst:configure postrm:remove)
    string(REPLACE ":" ";" pair "${script_and_action}")
    list(GET pair 0 script)
    list(GET pair 1 action)
    set(path "${tree}/DEBIAN/${script}")
    if(NOT EXISTS "${path}")
      continue()
    endif()
    file(READ "${path}" text)
    if(text STREQUAL "#!/bin/sh\n\nset -e\n\nif [ \"$1\" = \"${action}\" ]; then\n\tldconfig\nfi\n")
      file(REMOVE "${path}")
      list(APPEND removed ${script})
    endif()
  endforeach()
  if(removed)
    execute_process(COMMAND ${DPKG_DEB_PROGRAM} --root-owner-group --build "${tree}" "${package}"
      OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
