#include "platform/text_out.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "run_command.h"

namespace platform {
namespace {

using namespace std::string_literals;

// A number is refused at compile time rather than written as the character of its value.
template <typename T>
concept Writable = requires(TextOut& out, T value) {
    out << value;
};
static_assert(Writable<char> && Writable<const char*> && Writable<std::string> &&
              Writable<std::string_view>);
static_assert(!Writable<int> && !Writable<unsigned long> && !Writable<bool> && !Writable<double>);

TEST(TextOutTest, KeepsEveryByteInOrder) {
    StringOut out;
    const std::string with_nul = "a\0b"s;
    out << "chromaswirler: " << std::string("picture saved as ") << std::string_view("/tmp/x")
        << '\n'
        << with_nul << ""
        << "\xC3\xA4\r\n";
    EXPECT_EQ(out.str(), "chromaswirler: picture saved as /tmp/x\na\0b\xC3\xA4\r\n"s);
    out.Clear();
    EXPECT_EQ(out.str(), "");
    out << 'x';
    EXPECT_EQ(out.str(), "x");
}

// To a C stream: the same bytes, in their order with what else is written to the stream, and
// there for another reader of the file once flushed, before the stream is closed.
TEST(TextOutTest, WritesThroughTheCStream) {
    const std::string path = cs::testing::TemporaryPath("text_out");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    FileOut out(file);
    out << "one "
        << "a\0b"s;
    std::fputs(" two ", file);
    out << '3' << '\n';
    out.Flush();
    std::FILE* reader = std::fopen(path.c_str(), "rb");
    ASSERT_NE(reader, nullptr);
    char bytes[64];
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, reader);
    std::fclose(reader);
    std::fclose(file);
    std::remove(path.c_str());
    EXPECT_EQ(std::string(bytes, got), "one a\0b two 3\n"s);
}

}  // namespace
}  // namespace platform
