#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The main window as the program entry makes it: the generator at 1 with its first value dropped, then
// Form1 created, shown and active. Exceptions the layer would show in a box are collected in `shown`; a
// test fails if any was shown.
class ProgramWindow : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::vector<std::string> shown;
};
