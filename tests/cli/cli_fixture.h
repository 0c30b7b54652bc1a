/*
 * Runs the command-line program for a test inside a temporary folder and lets the test look at
 * what was left there, by name or by content.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tests/cli/run_program.h"

// vorlund-cli run in a scratch folder of the test's own.
class Cli : public ::testing::Test {
 protected:
  // "{dir}" in an argument stands for the test's own folder.
  ProgramRun Run(std::vector<std::string> args) const {
    for (std::string& arg : args) arg = InDir(arg);
    return RunProgram(VORLUND_CLI, args, dir_.string());
  }

  std::string InDir(std::string text) const {
    // Ends only if the folder's path does not itself contain the placeholder.
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir_.string());
    return text;
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string Contents(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  TempDir temp_{"vorlund-cli"};
  // Initialized from temp_, which must therefore stay declared before it.
  std::filesystem::path dir_ = temp_.path();
};
