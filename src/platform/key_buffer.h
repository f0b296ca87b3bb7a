// The keyboard's type-ahead buffer, as on the PC: it holds 15 characters, and a key press
// that does not fit is dropped whole.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace platform {

inline constexpr std::size_t kKeyBufferSize = 15;

class KeyBuffer {
  public:
    // Enters the characters of one key press (one, or a zero and a scan code). Returns false,
    // and enters nothing, if they do not all fit.
    bool Press(std::string_view characters);
    bool Empty() const { return count_ == 0; }
    std::size_t Size() const { return count_; }
    // Takes the oldest character. Only when not empty.
    char Take();
    void Clear() { head_ = count_ = 0; }

  private:
    std::array<char, kKeyBufferSize> chars_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace platform
