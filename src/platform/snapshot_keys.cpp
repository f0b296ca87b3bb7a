#include "platform/snapshot_keys.h"

namespace platform {

std::optional<Snapshot> SnapshotOfKey(SnapshotKey key, const KeyModifiers& modifiers) {
    // Alt+PrintScreen is the desktop's (a screenshot of the window, or SysRq), and the system
    // key's combinations are the desktop's too.
    if (modifiers.alt || modifiers.system) return std::nullopt;
    const Snapshot what = modifiers.shift ? Snapshot::Recording : Snapshot::Picture;
    switch (key) {
        case SnapshotKey::PrintScreen:
            return what;
        case SnapshotKey::LetterS:
            if (modifiers.ctrl) return what;
            return std::nullopt;
        case SnapshotKey::Other:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace platform
