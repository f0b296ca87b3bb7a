// Where the program's text goes: its messages, its answers to --help and --version, the end
// text. Text only, written as it stands: every line the program writes is made of strings and
// characters, and its numbers are put into words before (std::to_string). The program has no
// use for the C++ library's streams, whose formatting and locales are about a fifth of the
// page's code; the native program keeps them only where it reads files.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

class TextOut {
  public:
    TextOut() = default;
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;
    virtual ~TextOut() = default;

    // Appends the bytes as they are (UTF-8, line ends as "\n"). A write that fails (a closed
    // stdout) is lost without a word; it fails no run.
    virtual void Write(std::string_view text) = 0;
    // Hands what was written on now (to the terminal, the pipe): after a message that should
    // be read while the program goes on.
    virtual void Flush() {}
};

inline TextOut& operator<<(TextOut& out, std::string_view text) {
    out.Write(text);
    return out;
}
inline TextOut& operator<<(TextOut& out, char c) {
    out.Write(std::string_view(&c, 1));
    return out;
}
// A number is no character: `out << 65` would write "A". Numbers go through std::to_string.
template <typename T>
requires std::is_arithmetic_v<T> TextOut& operator<<(TextOut& out, T) = delete;

// Text kept in memory: the page's screens, a message box, the tests.
class StringOut final : public TextOut {
  public:
    void Write(std::string_view text) override { text_ += text; }
    const std::string& str() const { return text_; }
    void Clear() { text_.clear(); }

  private:
    std::string text_;
};

// Text to a C stream: stdout, stderr.
class FileOut final : public TextOut {
  public:
    explicit FileOut(std::FILE* file) : file_(file) {}
    void Write(std::string_view text) override;
    void Flush() override;

  private:
    std::FILE* file_;
};

}  // namespace platform
