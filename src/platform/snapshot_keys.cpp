#include "platform/snapshot_keys.h"

namespace platform {

std::optional<Snapshot> SnapshotOfKey(SnapshotKey key, const KeyModifiers& modifiers) {
    const Snapshot what = modifiers.shift ? Snapshot::Recording : Snapshot::Picture;
    switch (key) {
        case SnapshotKey::PrintScreen:
            // Whatever else is held: the key reaches the program only when the desktop let it.
            return what;
        case SnapshotKey::LetterS:
            // Ctrl with Alt or the system key is some shortcut of the desktop's, not ours.
            if (modifiers.ctrl && !modifiers.alt && !modifiers.system) return what;
            return std::nullopt;
        case SnapshotKey::Other:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace platform
