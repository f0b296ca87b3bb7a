// A fresh headless machine for each test, installed as the machine of the services, with
// the shared state zero-filled and the video part initialised.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/settings.h"
#include "platform/headless/headless_machine.h"
#include "platform/services.h"
#include "video/surface.h"

namespace cs::testing {

class MachineTest : public ::testing::Test {
  protected:
    void SetUp() override { Restart({}); }
    void TearDown() override {
        platform::Install(nullptr);
        platform::Machine::ClearEndRequest();
    }
    // A new machine with these options, and everything else back to the start.
    void Restart(const platform::HeadlessOptions& options) {
        machine_ = std::make_unique<platform::HeadlessMachine>(options);
        platform::Install(machine_.get());
        platform::Machine::ClearEndRequest();
        ResetSharedState();
        InitVideo();
        machine_->Seed(12345);
    }
    platform::HeadlessMachine& machine() { return *machine_; }

  private:
    std::unique_ptr<platform::HeadlessMachine> machine_;
};

}  // namespace cs::testing
