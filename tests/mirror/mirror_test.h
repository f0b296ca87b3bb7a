// A headless machine set up as in a running display cycle: default settings, ColumnToRow
// filled, both off-screen surfaces obtained, and a source field whose every pixel is a known
// function of its place.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/settings.h"
#include "mirror/mirror_figures.h"
#include "test_machine.h"
#include "video/surface.h"

namespace cs::testing {

class MirrorTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        PrepareDrawing();
    }
    // Everything but the machine itself, so that a test that restarts the machine with
    // options of its own can set the rest up again.
    void PrepareDrawing() {
        SetDefaultSettings();
        FillColumnToRow();
        PatternEnabled.fill(1);
        AllocateDrawTarget();
        AllocateSourceField();
        FillSurface(DrawTarget, 0);
        FillField([](int x, int y) { return FieldValue(x, y); });
    }
    void TearDown() override {
        FreeDrawTarget();
        FreeSourceField();
        MachineTest::TearDown();
    }

    // Pixels next to each other, across or down, always differ, so a pixel read from one
    // place off shows.
    static std::uint8_t FieldValue(int x, int y) { return static_cast<std::uint8_t>(x + 37 * y); }

    template <typename F>
    static void FillField(F value) {
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                PutPixel(x, y, static_cast<std::uint8_t>(value(x, y)), SourceField);
    }

    static void Choose(int mirror, const std::string& res) {
        Settings.Mirror = static_cast<std::uint8_t>(mirror);
        Settings.Res = res;
    }

    static const MirrorFigure& Figure(int mirror, const std::string& res) {
        const MirrorFigure* figure = ChooseMirrorFigure(mirror, res);
        EXPECT_NE(figure, nullptr) << mirror << " " << res;
        return *figure;
    }
};

}  // namespace cs::testing
