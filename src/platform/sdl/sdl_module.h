// The SDL back end lives in a module of its own (chromaswirler-sdl.so), loaded only when the
// program is to show a window: SDL and the fifty-odd libraries it brings are never loaded by
// --version, --help, --gallery or a headless run. The module is found next to the program
// (the build tree) or in ../lib/chromaswirler/ from it (an installed program).
#pragma once

#include <memory>
#include <string>

#include "platform/machine.h"
#include "platform/sdl/sdl_machine.h"

namespace platform {

// The name of the module's one entry point, extern "C":
//   Machine* chromaswirler_create_sdl_machine(const SdlOptions& options);
// It returns a new machine the caller owns (as CreateSdlMachine does).
inline constexpr const char* kSdlMachineEntry = "chromaswirler_create_sdl_machine";
inline constexpr const char* kSdlModuleName = "chromaswirler-sdl.so";

// Loads the module and creates the SDL machine. If the module is missing or cannot be loaded
// returns nullptr, with one line in `error` that names the file and says what is wrong.
std::unique_ptr<Machine> LoadSdlMachine(const SdlOptions& options, std::string& error);

}  // namespace platform
