/*
 * Finds a shared library on disk, loads it and calls the function it exports under a fixed name to
 * get a Machine. Two places are tried in order, both built from the running program's directory,
 * and the first that holds a regular file wins. A missing file, a failed load or a missing
 * function is told in `error`.
 */
#include "platform/sdl/sdl_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#ifndef CHROMASWIRLER_MODULE_DIR_FROM_BINARY
#define CHROMASWIRLER_MODULE_DIR_FROM_BINARY "../lib/chromaswirler"
#endif

namespace platform {

namespace {

// The link names the running executable, whatever the command line said; the path is empty if the
// link cannot be read.
std::filesystem::path ProgramDirectory() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

using Entry = Machine* (*)(const SdlOptions&);

}  // namespace

std::unique_ptr<Machine> LoadSdlMachine(const SdlOptions& options, std::string& error) {
    const std::filesystem::path directory = ProgramDirectory();
    // Installed: the module directory beside the program's; built: next to the program.
    const std::vector<std::filesystem::path> candidates = {
        (directory / CHROMASWIRLER_MODULE_DIR_FROM_BINARY / kSdlModuleName).lexically_normal(),
        directory / kSdlModuleName,
    };
    std::filesystem::path found;
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code ignored;
        // The overload with an error code does not throw: a place that cannot be examined counts
        // as one without the module.
        if (std::filesystem::is_regular_file(candidate, ignored)) {
            found = candidate;
            break;
        }
    }
    if (found.empty()) {
        error = std::string("the window module ") + kSdlModuleName + " is missing (looked in " +
                candidates[0].parent_path().string() + " and " +
                candidates[1].parent_path().string() + ")";
        return nullptr;
    }
    // The module stays loaded to the end of the process: SDL's own clean-up runs at exit.
    void* module = dlopen(found.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = dlerror();
        error = "the window module " + found.string() +
                " cannot be loaded: " + (why != nullptr ? why : "unknown error");
        return nullptr;
    }
    // Nothing checks this cast: Entry has to match the signature of the exported function.
    const auto entry = reinterpret_cast<Entry>(dlsym(module, kSdlMachineEntry));
    if (entry == nullptr) {
        error = "the window module " + found.string() + " has no " + kSdlMachineEntry;
        return nullptr;
    }
    // The entry point gives up ownership of a raw pointer, which is taken over here.
    return std::unique_ptr<Machine>(entry(options));
}

}  // namespace platform
