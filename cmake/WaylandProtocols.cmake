# The Wayland protocols the native back end speaks, turned into C by wayland-scanner at build
# time: a client header and the interface tables of each, in a small C library of their own.
enable_language(C)

set(CHROMASWIRLER_WAYLAND_PROTOCOLS
  ${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml
  ${WAYLAND_PROTOCOLS_DIR}/stable/viewporter/viewporter.xml
  ${WAYLAND_PROTOCOLS_DIR}/unstable/xdg-decoration/xdg-decoration-unstable-v1.xml
  ${WAYLAND_PROTOCOLS_DIR}/staging/fractional-scale/fractional-scale-v1.xml
  ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/wayland/protocols/wlr-layer-shell-unstable-v1.xml)

set(wayland_generated ${CMAKE_CURRENT_BINARY_DIR}/generated/wayland)
file(MAKE_DIRECTORY ${wayland_generated})
set(wayland_protocol_sources)
foreach(xml ${CHROMASWIRLER_WAYLAND_PROTOCOLS})
  get_filename_component(name ${xml} NAME_WE)
  add_custom_command(
    OUTPUT ${wayland_generated}/${name}-client-protocol.h ${wayland_generated}/${name}-protocol.c
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${wayland_generated}/${name}-client-protocol.h
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${wayland_generated}/${name}-protocol.c
    DEPENDS ${xml}
    COMMENT "Writing the Wayland protocol ${name}"
    VERBATIM)
  list(APPEND wayland_protocol_sources ${wayland_generated}/${name}-client-protocol.h
       ${wayland_generated}/${name}-protocol.c)
endforeach()
add_library(chromaswirler_wayland_protocols STATIC ${wayland_protocol_sources})
target_include_directories(chromaswirler_wayland_protocols PUBLIC ${wayland_generated})
target_link_libraries(chromaswirler_wayland_protocols PUBLIC PkgConfig::WAYLAND)
set_target_properties(chromaswirler_wayland_protocols PROPERTIES POSITION_INDEPENDENT_CODE ON)
