// The protocols' code, written by wayland-scanner at build time, with the core protocol.
#pragma once

#include <fractional-scale-v1-client-protocol.h>
#include <viewporter-client-protocol.h>
#include <wayland-client.h>
#include <xdg-decoration-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>
// The layer shell names an argument "namespace", which C++ keeps for itself: the header is
// read with that word renamed.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define namespace namespace_
#include <wlr-layer-shell-unstable-v1-client-protocol.h>
#undef namespace
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
