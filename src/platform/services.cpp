#include "platform/services.h"

#include <cassert>
#include <string>

namespace platform {

namespace {
Machine* g_machine = nullptr;
}

void Install(Machine* machine) {
    g_machine = machine;
}

Machine& TheMachine() {
    assert(g_machine != nullptr && "no machine installed");
    return *g_machine;
}

void WriteNumber(long value) {
    Write(std::to_string(value));
}

}  // namespace platform
