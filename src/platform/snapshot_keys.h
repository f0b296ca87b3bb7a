// The screenshot keys of a window, one rule for every back end: the PC never gave them to
// programs, so the back end passes them to the machine's snapshot handler instead of the
// keyboard buffer. PrintScreen saves the picture and Shift+PrintScreen starts or stops a
// recording; Ctrl+S and Ctrl+Shift+S do the same, for keyboards and desktops that keep
// PrintScreen for themselves. (With Ctrl, S is no key of the program: the PC gave Ctrl+S to
// programs as a control character that nothing here reads.)
#pragma once

#include <functional>
#include <optional>

namespace platform {

enum class Snapshot { Picture, Recording };
using SnapshotHandler = std::function<void(Snapshot)>;

// A key as the back ends see it before they translate it, for this rule only.
enum class SnapshotKey { PrintScreen, LetterS, Other };

struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    // The system key (Windows, Command, Super): its shortcuts are the desktop's.
    bool system = false;
};

// The snapshot that the key asks for, or nothing if it is no snapshot key (the back end then
// translates it as usual): PrintScreen with whatever else is held, Ctrl+S without Alt or the
// system key; with Shift a recording, else the picture.
std::optional<Snapshot> SnapshotOfKey(SnapshotKey key, const KeyModifiers& modifiers);

}  // namespace platform
