/*
 * Keeps typed characters in a ring: with head_ 13 and count_ 4, the next goes to slot 17 % 15 = 2.
 */
#include "platform/key_buffer.h"

namespace platform {

bool KeyBuffer::Press(std::string_view characters) {
    if (characters.size() > kKeyBufferSize - count_) return false;
    for (char c : characters) {
        chars_[(head_ + count_) % kKeyBufferSize] = c;
        ++count_;
    }
    return true;
}

char KeyBuffer::Take() {
    const char c = chars_[head_];
    head_ = (head_ + 1) % kKeyBufferSize;
    --count_;
    return c;
}

}  // namespace platform
