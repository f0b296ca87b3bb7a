#include "export/gif_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "export/cgif_encoder.h"
#include "export/encoder_thread.h"
#include "export/gif_decode.h"

namespace cs {
namespace {

using testing::DecodedGif;
using testing::DecodeGif;
using testing::ExpectedColours;

// A picture that uses every index, different from row to row and column to column.
std::vector<std::uint8_t> TestPicture(int seed) {
    std::vector<std::uint8_t> picture(cs::kScreenBytes);
    for (int y = 0; y < cs::kScreenHeight; ++y) {
        for (int x = 0; x < cs::kScreenWidth; ++x) {
            picture[static_cast<std::size_t>(y * cs::kScreenWidth + x)] =
                static_cast<std::uint8_t>(x * 7 + y * 13 + seed * 31 + (x * y) % 5);
        }
    }
    return picture;
}

platform::Registers TestRegisters(int seed) {
    platform::Registers registers;
    for (int i = 0; i < platform::kRegisterCount; ++i) {
        registers[i] = {static_cast<std::uint8_t>((i + seed) % 64),
                        static_cast<std::uint8_t>((i * 3 + seed) % 64),
                        static_cast<std::uint8_t>((255 - i + seed * 5) % 64)};
    }
    return registers;
}

ByteSink IntoString(std::string& bytes) {
    return [&bytes](const std::uint8_t* data, std::size_t count) {
        bytes.append(reinterpret_cast<const char*>(data), count);
        return true;
    };
}

TEST(GifWriterTest, FramesKeepTheirIndicesColoursAndDelaysAndTheFileLoops) {
    std::string bytes;
    GifWriter writer(IntoString(bytes), GifShape::Exact());
    ASSERT_TRUE(writer.Begin());
    const std::vector<unsigned> delays = {2, 3, 65535};
    for (int f = 0; f < 3; ++f) {
        ASSERT_TRUE(writer.AddFrame(TestPicture(f).data(), TestRegisters(f),
                                    delays[static_cast<std::size_t>(f)]));
    }
    ASSERT_TRUE(writer.Finish());

    const DecodedGif gif = DecodeGif(bytes);
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(gif.version, "GIF89a");
    EXPECT_EQ(gif.width, 320);
    EXPECT_EQ(gif.height, 200);
    EXPECT_TRUE(gif.loops_forever);
    EXPECT_FALSE(gif.has_global_colours);
    ASSERT_EQ(gif.frames.size(), 3u);
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        const auto& frame = gif.frames[static_cast<std::size_t>(f)];
        EXPECT_EQ(frame.width, 320);
        EXPECT_EQ(frame.height, 200);
        EXPECT_EQ(frame.indices, TestPicture(f));
        EXPECT_EQ(frame.colours, ExpectedColours(TestRegisters(f)));
        EXPECT_EQ(frame.delay, static_cast<int>(delays[static_cast<std::size_t>(f)]));
    }
    // The widening of the extremes, by hand: 0 stays 0 and 63 is full.
    EXPECT_EQ(ExpectedColours(TestRegisters(0))[63][0], 255);
    EXPECT_EQ(ExpectedColours(TestRegisters(0))[0][0], 0);
}

TEST(GifWriterTest, TheFourThreeFormsRepeatEveryScreenPixelAsItsBlock) {
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        std::string bytes;
        const GifShape shape = GifShape::FourThree(n);
        GifWriter writer(IntoString(bytes), shape);
        ASSERT_TRUE(writer.Begin());
        const std::vector<std::uint8_t> picture = TestPicture(4);
        ASSERT_TRUE(writer.AddFrame(picture.data(), TestRegisters(4), 2));
        ASSERT_TRUE(writer.Finish());
        const DecodedGif gif = DecodeGif(bytes);
        ASSERT_TRUE(gif.ok) << gif.error;
        ASSERT_EQ(gif.width, 320 * n);
        ASSERT_EQ(gif.height, 240 * n);
        ASSERT_EQ(gif.frames.size(), 1u);
        const auto& indices = gif.frames[0].indices;
        // Every Screen pixel becomes a block n wide and 1.2 n tall (on average): counting
        // the recorded rows of each Screen row gives 240 n rows in all, each Screen row at
        // least once, in order.
        std::vector<int> rows_of(200, 0);
        for (int y = 0; y < 240 * n; ++y) {
            // The Screen row that a recorded row shows is the one whose pixels it repeats.
            int found = -1;
            for (int sy = 0; sy < 200 && found < 0; ++sy) {
                bool same = true;
                for (int x = 0; x < 320 * n && same; ++x) {
                    same = indices[static_cast<std::size_t>(y * 320 * n + x)] ==
                           picture[static_cast<std::size_t>(sy * 320 + x / n)];
                }
                if (same) found = sy;
            }
            ASSERT_GE(found, 0) << "recorded row " << y;
            // Nearest neighbour: the row whose span [sy, sy + 1) holds y * 200 / 240n.
            EXPECT_EQ(found, y * 5 / (6 * n)) << "recorded row " << y;
            ++rows_of[static_cast<std::size_t>(found)];
        }
        for (int sy = 0; sy < 200; ++sy) {
            EXPECT_GE(rows_of[static_cast<std::size_t>(sy)], n);
            EXPECT_LE(rows_of[static_cast<std::size_t>(sy)], 2 * n);
        }
    }
}

TEST(GifWriterTest, AFailedWriteStopsTheWriterAndSaysSo) {
    // The sink takes the first 1000 bytes, then the disk is full.
    std::string bytes;
    GifWriter writer(
        [&bytes](const std::uint8_t* data, std::size_t count) {
            if (bytes.size() + count > 1000) return false;
            bytes.append(reinterpret_cast<const char*>(data), count);
            return true;
        },
        GifShape::Exact());
    ASSERT_TRUE(writer.Begin());
    EXPECT_FALSE(writer.AddFrame(TestPicture(1).data(), TestRegisters(1), 2));
    EXPECT_TRUE(writer.Failed());
    EXPECT_FALSE(writer.Error().empty());
    EXPECT_FALSE(writer.AddFrame(TestPicture(2).data(), TestRegisters(2), 2));
    EXPECT_FALSE(writer.Finish());
    EXPECT_LE(bytes.size(), 1000u);
}

TEST(GifEncoderThreadTest, RecordsTheShownFramesWithTheirTimingAndNothingMore) {
    std::string bytes;
    EncoderThread recorder(MakeGifEncoder(IntoString(bytes), GifShape::Exact()), {});
    // 30 a second: 0, 3.33, 6.67 -> 0, 3, 7; the end after the third frame's 3.33 -> 10.
    for (int f = 0; f < 3; ++f) {
        recorder.FrameShown(TestPicture(f).data(), TestRegisters(f),
                            1000000 + static_cast<std::uint64_t>(f) * 33334);
    }
    ASSERT_TRUE(recorder.Finish(1000000 + 2 * 33334));
    const DecodedGif gif = DecodeGif(bytes);
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_EQ(gif.frames.size(), 3u);
    const std::vector<int> delays = {3, 4, 3};
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(gif.frames[static_cast<std::size_t>(f)].indices, TestPicture(f));
        EXPECT_EQ(gif.frames[static_cast<std::size_t>(f)].colours,
                  ExpectedColours(TestRegisters(f)));
        EXPECT_EQ(gif.frames[static_cast<std::size_t>(f)].delay,
                  delays[static_cast<std::size_t>(f)]);
    }
    EXPECT_EQ(recorder.FramesWritten(), 3u);
}

TEST(GifEncoderThreadTest, AFrameThatFollowsAtOnceTakesThePlaceOfTheOneBefore) {
    std::string bytes;
    EncoderThread recorder(MakeGifEncoder(IntoString(bytes), GifShape::Exact()), {});
    // The pacer shows the second frame right after the first: the first was never seen.
    recorder.FrameShown(TestPicture(0).data(), TestRegisters(0), 0);
    recorder.FrameShown(TestPicture(1).data(), TestRegisters(1), 2000);
    recorder.FrameShown(TestPicture(2).data(), TestRegisters(2), 35334);
    ASSERT_TRUE(recorder.Finish(35334));
    const DecodedGif gif = DecodeGif(bytes);
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.frames[0].indices, TestPicture(1));
    EXPECT_EQ(gif.frames[0].colours, ExpectedColours(TestRegisters(1)));
    EXPECT_EQ(gif.frames[1].indices, TestPicture(2));
    // 0.2 and 3.53 hundredths: at 0 and 4; held as long as the frame before (3.33): to 7.
    EXPECT_EQ(gif.frames[0].delay, 4);
    EXPECT_EQ(gif.frames[1].delay, 3);
}

TEST(GifEncoderThreadTest, AFrameLongerThanOneDelayIsRepeated) {
    std::string bytes;
    EncoderThread recorder(MakeGifEncoder(IntoString(bytes), GifShape::Exact()), {});
    // Ten minutes and five seconds, then 2 hundredths: 60,500 hundredths.
    recorder.FrameShown(TestPicture(0).data(), TestRegisters(0), 0);
    recorder.FrameShown(TestPicture(1).data(), TestRegisters(1), 605000000);
    ASSERT_TRUE(recorder.Finish(605000000 + 20000));
    const DecodedGif gif = DecodeGif(bytes);
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.frames[0].delay, 60500);
    // 700 seconds: 70,000 hundredths, more than one frame can carry.
    bytes.clear();
    EncoderThread longer(MakeGifEncoder(IntoString(bytes), GifShape::Exact()), {});
    longer.FrameShown(TestPicture(0).data(), TestRegisters(0), 0);
    longer.FrameShown(TestPicture(1).data(), TestRegisters(1), 700000000);
    ASSERT_TRUE(longer.Finish(700000000));
    const DecodedGif split = DecodeGif(bytes);
    ASSERT_TRUE(split.ok) << split.error;
    // The second frame, ended by the frame limit, is held as long as the first.
    ASSERT_EQ(split.frames.size(), 4u);
    for (int f : {0, 2}) {
        SCOPED_TRACE(f);
        const auto& piece = split.frames[static_cast<std::size_t>(f)];
        const auto& rest = split.frames[static_cast<std::size_t>(f) + 1];
        EXPECT_EQ(piece.indices, TestPicture(f / 2));
        EXPECT_EQ(rest.indices, piece.indices);
        EXPECT_EQ(rest.colours, piece.colours);
        EXPECT_EQ(piece.delay + rest.delay, 70000);
        EXPECT_GE(rest.delay, 2);
    }
}

TEST(GifEncoderThreadTest, BehindASlowDiskAWindowDropsFramesAndKeepsTheTime) {
    std::string bytes;
    EncoderThreadOptions options;
    options.wait_when_behind = false;
    options.queue_frames = 2;
    // Every block giflib hands over takes a millisecond: a frame takes a third of a second.
    EncoderThread recorder(MakeGifEncoder(
                               [&bytes](const std::uint8_t* data, std::size_t count) {
                                   std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                   bytes.append(reinterpret_cast<const char*>(data), count);
                                   return true;
                               },
                               GifShape::Exact()),
                           options);
    // 50 frames at 50 a second of the display's clock, handed over at once.
    for (int f = 0; f < 50; ++f) {
        recorder.FrameShown(TestPicture(f).data(), TestRegisters(f),
                            static_cast<std::uint64_t>(f) * 20000);
    }
    ASSERT_TRUE(recorder.Finish(49 * 20000));
    EXPECT_GT(recorder.FramesDroppedBehind(), 0u);
    const DecodedGif gif = DecodeGif(bytes);
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(gif.frames.size(), 50u - recorder.FramesDroppedBehind());
    // The frames kept stand for the dropped ones: the file lasts the display's 1.0 s.
    EXPECT_EQ(gif.TotalDelay(), 100);
    EXPECT_EQ(gif.frames.front().indices, TestPicture(0));
    EXPECT_EQ(gif.frames.back().indices.size(), kScreenBytes);
}

TEST(GifEncoderThreadTest, AFullDiskEndsTheRecordingWithItsReason) {
    std::size_t written = 0;
    EncoderThread recorder(MakeGifEncoder(
                               [&written](const std::uint8_t*, std::size_t count) {
                                   if (written + count > 20000) return false;
                                   written += count;
                                   return true;
                               },
                               GifShape::Exact()),
                           {});
    for (int f = 0; f < 20; ++f) {
        recorder.FrameShown(TestPicture(f).data(), TestRegisters(f),
                            static_cast<std::uint64_t>(f) * 20000);
    }
    EXPECT_FALSE(recorder.Finish(400000));
    EXPECT_TRUE(recorder.Failed());
    EXPECT_FALSE(recorder.Error().empty());
    EXPECT_LE(written, 20000u);
}

// The recordings' second coder: the same frames through cgif decode to the very pictures,
// colour tables and delays of giflib's file, in both shapes, with a repeated frame and a
// delay too long for one frame among them.
TEST(CgifEncoderTest, DecodesToTheSameFramesAsGiflib) {
    if (!CgifAvailable()) GTEST_SKIP() << "this build has no cgif";
    struct Frame {
        int picture;
        int registers;
        std::uint64_t from;
        std::uint64_t to;
    };
    const std::vector<Frame> frames = {
        {0, 0, 0, 3}, {1, 1, 3, 7}, {1, 1, 7, 9}, {1, 2, 9, 11}, {2, 2, 11, 70011}};
    for (const GifShape shape : {GifShape::Exact(), GifShape::FourThree(2)}) {
        SCOPED_TRACE(shape.width);
        std::string from_giflib;
        std::string from_cgif;
        std::string error;
        auto giflib = MakeGifEncoder(IntoString(from_giflib), shape);
        auto cgif = MakeCgifEncoder(IntoString(from_cgif), shape, error);
        ASSERT_TRUE(cgif) << error;
        for (FrameEncoder* encoder : {giflib.get(), cgif.get()}) {
            ASSERT_TRUE(encoder->Begin());
            for (const Frame& f : frames) {
                ASSERT_TRUE(encoder->AddFrame(TestPicture(f.picture).data(),
                                              TestRegisters(f.registers), f.from, f.to));
            }
            ASSERT_TRUE(encoder->Finish());
        }
        EXPECT_EQ(cgif->FramesWritten(), giflib->FramesWritten());
        const DecodedGif expected = DecodeGif(from_giflib);
        const DecodedGif decoded = DecodeGif(from_cgif);
        ASSERT_TRUE(expected.ok) << expected.error;
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_EQ(decoded.width, shape.width);
        EXPECT_EQ(decoded.height, shape.height);
        EXPECT_TRUE(decoded.loops_forever);
        EXPECT_FALSE(decoded.has_global_colours);
        // 70,000 hundredths are split into two frames: six in all.
        ASSERT_EQ(decoded.frames.size(), 6u);
        ASSERT_EQ(decoded.frames.size(), expected.frames.size());
        for (std::size_t i = 0; i < decoded.frames.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(decoded.frames[i].indices, expected.frames[i].indices);
            EXPECT_EQ(decoded.frames[i].colours, expected.frames[i].colours);
            EXPECT_EQ(decoded.frames[i].delay, expected.frames[i].delay);
        }
    }
}

// A full disk stops cgif's file too, with a reason.
TEST(CgifEncoderTest, AFailedWriteEndsTheFileWithAReason) {
    if (!CgifAvailable()) GTEST_SKIP() << "this build has no cgif";
    std::size_t written = 0;
    std::string error;
    auto cgif = MakeCgifEncoder(
        [&written](const std::uint8_t*, std::size_t count) {
            if (written + count > 20000) return false;
            written += count;
            return true;
        },
        GifShape::Exact(), error);
    ASSERT_TRUE(cgif) << error;
    bool ok = cgif->Begin();
    for (int f = 0; f < 10 && ok; ++f) {
        ok = cgif->AddFrame(TestPicture(f).data(), TestRegisters(f), 2 * f, 2 * f + 2);
    }
    ok = ok && cgif->Finish();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(cgif->Error().empty());
    EXPECT_LE(written, 20000u);
}

}  // namespace
}  // namespace cs
