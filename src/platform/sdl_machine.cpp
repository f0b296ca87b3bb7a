// PLACEHOLDER until the window back end is built.
#include "platform/sdl_machine.h"

namespace platform {

std::unique_ptr<Machine> CreateSdlMachine(const SdlOptions&, std::string& error) {
    error = "the window back end is not built yet";
    return nullptr;
}

}  // namespace platform
