/*
 * Runs the program with fixed arguments and compares its standard output with a stored file, one
 * test for each entry of a table. A case first makes any input files it needs in the fixture's
 * directory, then does the run under test, which must succeed and stay silent on standard error.
 * Only then is the output compared or, in recording mode, stored. On a mismatch the report gives
 * the first place where the two part.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/cli_fixture.h"
#include "tests/cli/run_program.h"

// Outputs recorded from the program, kept byte for byte: a change of any of them is a change of behaviour.
// With VORLUND_RECORD_OUTPUTS=1 in the environment the cases write their recorded files anew instead (see
// tests/cli/recorded/README).

namespace {

namespace fs = std::filesystem;

using Args = std::vector<std::string>;

// Works on its own copy of the first list, so the shared constants stay as they are and calls can
// be nested.
Args Joined(Args first, const Args& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Results that must not depend on the thread count: two threads, and more than one chunk at a point.
const Args kSweep = {"--threads", "2", "--quiet"};
// A limit of 2e5 bits cannot yield 1e18 errors, so each point runs to its bit limit and the work
// is fixed. It is built from kSweep during initialization, so it must stay below it.
const Args kShardedSweep =
    Joined({"ber", "--snr", "3,5,7", "--max-bits", "2e5", "--min-errors", "1e18"}, kSweep);
// Not runnable alone: each case that uses it adds the density this channel requires.
const Args kLorentzian = {"ber", "--channel", "lorentzian", "--precoder", "off", "--max-bits", "5e4"};
const Args kDesign = {"design", "--density", "1.5,2.5", "--targets", "pr4,epr4,gpr4"};

struct Case {
  std::string file;               // in tests/cli/recorded
  Args args;                      // its standard output is the file
  std::vector<Args> before = {};  // runs that make the case's inputs in {dir}
};

// GoogleTest finds this through the argument's type, so it must stay in the namespace of Case.
// Without it a failing parameter is printed as raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.file;
}

// File names must be unique, as they also become the test names. The merge case makes its two
// inputs with the same options as the two shard cases, adding just --out, and the plot is sent to
// standard output by "--out -".
const Case kCases[] = {
    {"ber_ideal.json", Joined({"ber", "--snr", "2,6,10", "--max-bits", "2e5"}, kSweep)},
    {"ber_variants.csv", Joined({"ber", "--snr", "4,8", "--detector", "viterbi,threshold", "--precoder",
                                 "target,off", "--max-bits", "1e5", "--format", "csv"},
                                kSweep)},
    {"ber_custom_energy.json", Joined({"ber", "--target", "1 -0.09 -0.68", "--precoder", "off,nrzi",
                                       "--snr-definition", "energy", "--snr", "4,8", "--max-bits", "1e5"},
                                      kSweep)},
    {"ber_lorentzian_epr4.json",
     Joined(Joined(kLorentzian, {"--density", "1.5,2.5", "--target", "epr4", "--snr", "22"}), kSweep)},
    {"ber_lorentzian_gpr4.json",
     Joined(Joined(kLorentzian, {"--density", "2.5", "--target", "gpr4", "--snr", "20,22"}), kSweep)},
    {"ber_lorentzian_jitter_rate.json",
     Joined(Joined(kLorentzian, {"--density", "2", "--target", "epr4", "--snr", "22", "--jitter", "0.05",
                                 "--rate", "0.9"}),
            kSweep)},
    {"ber_shard1.json", Joined(kShardedSweep, {"--shard", "1/2"})},
    {"ber_shard2.json", Joined(kShardedSweep, {"--shard", "2/2"})},
    {"ber_merge.json",
     {"ber-merge", "{dir}/shard1.json", "{dir}/shard2.json"},
     {Joined(kShardedSweep, {"--shard", "1/2", "--out", "{dir}/shard1.json"}),
      Joined(kShardedSweep, {"--shard", "2/2", "--out", "{dir}/shard2.json"})}},
    {"design.txt", kDesign},
    {"design.csv", Joined(kDesign, {"--format", "csv"})},
    {"design.json", Joined(kDesign, {"--format", "json"})},
    {"rows.txt", {"rows", "--runs", "1-3,20"}},
    {"plot.png", {"plot", "--run", "3", "--out", "-"}},
};

// Binary mode keeps each byte as stored. A file that cannot be opened gives an empty string, so
// the caller checks that it exists first.
std::string FileContents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Where two outputs first part: the line in text, the byte in a picture.
std::string FirstDifference(const std::string& recorded, const std::string& now, bool text) {
  // The four-iterator form stops at the end of the shorter string, so if one output is the start
  // of the other, this is the shorter length.
  const std::size_t at =
      std::mismatch(recorded.begin(), recorded.end(), now.begin(), now.end()).first - recorded.begin();
  if (!text)
    return "byte " + std::to_string(at) + " (" + std::to_string(recorded.size()) + " bytes recorded, " +
           std::to_string(now.size()) + " now)";
  const auto lineAt = [at](const std::string& s) {
    const std::size_t begin = at == 0 ? 0 : s.rfind('\n', at - 1) + 1;  // npos + 1: the first line
    return s.substr(begin, s.find('\n', begin) - begin);
  };
  const long line =
      std::count(recorded.begin(), recorded.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
  return "line " + std::to_string(line) + "\n  recorded: " + lineAt(recorded) +
         "\n  now:      " + lineAt(now);
}

class RecordedOutput : public Cli, public ::testing::WithParamInterface<Case> {};

TEST_P(RecordedOutput, IsTheSameByteForByte) {
  const Case& c = GetParam();
  for (const Args& args : c.before) {
    const ProgramRun run = Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const ProgramRun run = Run(c.args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  const fs::path file = fs::path(VORLUND_RECORDED_DIR) / c.file;
  // Any value other than "1" still compares. The status check comes before this, so a run that
  // failed cannot replace a recorded file.
  if (const char* record = getenv("VORLUND_RECORD_OUTPUTS");
      record != nullptr && std::string(record) == "1") {
    std::ofstream(file, std::ios::binary) << run.out;
    GTEST_SKIP() << "recorded " << file;
  }
  ASSERT_TRUE(fs::exists(file)) << file << " is missing";
  const std::string recorded = FileContents(file);
  // Compares inside EXPECT_TRUE because EXPECT_EQ would print both outputs in full, picture bytes
  // included.
  EXPECT_TRUE(recorded == run.out) << c.file << " differs at "
                                   << FirstDifference(recorded, run.out, file.extension() != ".png");
}

// Test names may hold only letters, digits and underscores, so ber_merge.json becomes
// ber_merge_json.
INSTANTIATE_TEST_SUITE_P(Commands, RecordedOutput, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.file;
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
});

}  // namespace
