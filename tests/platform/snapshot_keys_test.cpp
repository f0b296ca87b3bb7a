// The screenshot keys of every window back end.
#include "platform/snapshot_keys.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(SnapshotKeysTest, PrintScreenAndCtrlSAskForTheSameAndNothingElseDoes) {
    using K = SnapshotKey;
    // An empty optional equals only another empty one, so a key that asks for nothing can't pass
    // for one that asks for a picture.
    const auto none = std::optional<Snapshot>();
    const auto picture = std::optional<Snapshot>(Snapshot::Picture);
    const auto recording = std::optional<Snapshot>(Snapshot::Recording);
    struct Case {
        SnapshotKey key;
        KeyModifiers modifiers;  // shift, ctrl, alt, system
        std::optional<Snapshot> expected;
    };
    // Shift turns the picture into a recording for both keys. They differ in the rest: Print
    // Screen still asks for a picture with Ctrl or Alt held, while S needs Ctrl and is refused
    // once Alt or the system key joins it. The K::Other rows show that Ctrl alone is not enough.
    const Case cases[] = {
        {K::PrintScreen, {}, picture},
        {K::PrintScreen, {true, false, false, false}, recording},
        {K::PrintScreen, {false, true, false, false}, picture},
        {K::PrintScreen, {false, false, true, false}, picture},
        {K::LetterS, {false, true, false, false}, picture},
        {K::LetterS, {true, true, false, false}, recording},
        // S alone and Shift+S are letters the program reads.
        {K::LetterS, {}, none},
        {K::LetterS, {true, false, false, false}, none},
        // The desktop's shortcuts stay the desktop's.
        {K::LetterS, {false, true, true, false}, none},
        {K::LetterS, {false, true, false, true}, none},
        {K::LetterS, {false, false, true, false}, none},
        {K::Other, {false, true, false, false}, none},
        {K::Other, {true, true, false, false}, none},
    };
    for (const Case& c : cases) {
        const KeyModifiers& m = c.modifiers;
        // The rows have no names, so the trace spells out the key's number and its four modifiers
        // to tell which one failed.
        SCOPED_TRACE(testing::Message()
                     << "key " << static_cast<int>(c.key) << " shift " << m.shift << " ctrl "
                     << m.ctrl << " alt " << m.alt << " system " << m.system);
        EXPECT_EQ(SnapshotOfKey(c.key, c.modifiers), c.expected);
    }
}

}  // namespace
}  // namespace platform
