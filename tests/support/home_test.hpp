// A fixture that runs each test in a scratch directory of its own, home_,
// with PATH naming only the directory "bin" inside it: a search along PATH
// finds only what the test puts there.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "support/scoped_env.hpp"
#include "support/scratch_dir.hpp"

namespace tb::test {

class HomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_.emplace();
        home_ = scratch_->path();
        std::filesystem::create_directory(home_ / "bin");
        path_.emplace("PATH", (home_ / "bin").string());
    }
    void TearDown() override {
        path_.reset();
        scratch_.reset();
    }

    std::filesystem::path home_;

private:
    std::optional<ScratchDir> scratch_;
    std::optional<ScopedEnv> path_;
};

}  // namespace tb::test
