// Tests that read and write files in the current folder: each runs in a
// fresh temporary folder with the scripted platform reset, and the folder it
// started in is restored after.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/scripted_platform.h"
#include "support/whole_files.h"

class WorkFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    char pattern[] = "/tmp/gpsalm_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    scripted_reset();
  }
  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::filesystem::path old_dir_;
  std::filesystem::path dir_;
};
