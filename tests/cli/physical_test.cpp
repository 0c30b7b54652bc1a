/*
 * Runs the command-line program as a child process and judges it from outside, by exit status,
 * standard output and standard error. The first half feeds it bad options and expects a refusal,
 * and the rest run short jobs and look into the CSV or JSON they print. Each test starts its own
 * runs and hands no results to another. Where later checks index into the output, an ASSERT on
 * status or size comes first, so a failed run stops there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/cli_fixture.h"
#include "tests/cli/run_program.h"

namespace {

// Puts the command word ahead of the options, so a case lists just what it varies. The run's
// capture files go in the current directory until they have been read back.
ProgramRun Design(const std::vector<std::string>& args) {
  std::vector<std::string> line{"design"};
  line.insert(line.end(), args.begin(), args.end());
  return RunProgram(VORLUND_CLI, line, ".");
}

TEST(DesignCommand, RefusesBadInputInOneLineNamingTheProblem) {
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  // Values sit at or just past a limit where there is one: 0 and 256 both miss the range 1 to 255.
  // A density of 0 or -1 reads as a number and is refused for its sign, while "nan" is refused as
  // text and quoted. The last target has eight coefficients.
  const Case cases[] = {
      {{}, "--density is required"},
      {{"--density", "0"}, "density must be positive"},
      {{"--density", "-1"}, "density must be positive"},
      {{"--density", "nan"}, "--density: \"nan\" is not a number"},
      {{"--density", "2", "--jitter", "-0.1"}, "--jitter: \"-0.1\" is not a number from 0 to 0.5"},
      {{"--density", "2", "--equalizer", "0"}, "--equalizer: \"0\" is not a whole number from 1 to 255"},
      {{"--density", "2", "--equalizer", "256"}, "--equalizer: \"256\" is not a whole number from 1 to 255"},
      {{"--density", "2", "--targets", "gpr2"}, "gpr2"},
      {{"--density", "2", "--targets", "1,0,0,0,0,0,0,1"}, "too long"},
      {{"--density", "2", "--rate", "1.5"}, "--rate: \"1.5\" is not a number above 0 up to 1"},
      {{"--density", "2", "--rate", "0"}, "--rate: \"0\" is not a number above 0 up to 1"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Design(c.args);
    SCOPED_TRACE(c.named);
    EXPECT_EQ(run.status, 2) << run.err;
    // A substring is enough here, so the wording around the named problem may change without
    // breaking the case.
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    // Exactly one newline means the message is a single, ended line. A usage text printed after it
    // would raise the count and fail.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(BerOnTheLorentzianChannel, RefusesBadInputInOneLineNamingTheProblem) {
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  // Complete except for the density, so the empty first case fails for that lack alone and each
  // later case adds a density of its own to test.
  const std::vector<std::string> base{"ber", "--channel", "lorentzian", "--snr", "20"};
  const Case cases[] = {
      {{}, "--density: the lorentzian channel needs densities"},
      {{"--density", "0"}, "density must be positive"},
      {{"--density", "nan"}, "--density: \"nan\" is not a number"},
      {{"--density", "2", "--jitter", "-0.1"}, "--jitter: \"-0.1\" is not a number from 0 to 0.5"},
      {{"--density", "2", "--equalizer", "0"}, "--equalizer: \"0\" is not a whole number from 1 to 255"},
      {{"--density", "2", "--equalizer", "256"}, "--equalizer: \"256\" is not a whole number from 1 to 255"},
      {{"--density", "2", "--target", "gpr2"}, "gpr2"},
      {{"--density", "2", "--target", "gpr8"}, "gpr8"},
      {{"--density", "2", "--target", "gpr4", "--precoder", "target"},
       "the target precoder needs integer coefficients"},
      {{"--density", "2", "--target", "1,0,0,0,0,0,0,1"}, "too long"},
      {{"--density", "2", "--detector", "threshold"}, "Viterbi only"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = base;
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun run = RunProgram(VORLUND_CLI, args, ".");
    SCOPED_TRACE(c.named);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // The reverse mistake: without --channel the run is on the ideal channel, where a density has no
  // meaning and is refused, not ignored.
  const ProgramRun ideal = RunProgram(VORLUND_CLI, {"ber", "--snr", "20", "--density", "2"}, ".");
  EXPECT_EQ(ideal.status, 2);
  EXPECT_NE(ideal.err.find("only the lorentzian channel has a density"), std::string::npos) << ideal.err;
}

// The options take an SNR the ideal channel can run; the head SNR's noise overflows only once the sweep
// works out each point's sigma.
TEST_F(Cli, BerRefusedByTheEngineWhileRunningIsAUsageErrorInOneLine) {
  // The first SNR is an ordinary one, so only the second can cause the refusal. As a power ratio
  // 4000 dB is 10^400, beyond the largest double of about 1.8e308.
  const ProgramRun run =
      Run({"ber", "--channel", "lorentzian", "--density", "2", "--target", "epr4", "--precoder", "off",
           "--snr", "20,-4000", "--max-bits", "1000", "--quiet", "--out", "{dir}/sweep.json"});
  EXPECT_EQ(run.status, 2) << run.err;
  // The whole text is compared, so with --quiet given nothing else may reach standard error, and
  // the number keeps its six decimals.
  EXPECT_EQ(run.err,
            "vorlund-cli: a head SNR of -4000.000000 dB is too low (see 'vorlund-cli ber --help')\n");
  EXPECT_EQ(run.out, "");
  // Although --out names a file, a refused sweep must leave none behind, not even a partial one.
  EXPECT_EQ(Entries(), std::vector<std::string>{});
}

TEST(BerOnTheLorentzianChannel, SaysTheMetricAssumesWhiteNoise) {
  // This run leaves out --quiet because the note it looks for goes to standard error. The status
  // stays 0: the note accompanies a result and does not refuse one.
  const ProgramRun run = RunProgram(VORLUND_CLI,
                                    {"ber", "--channel", "lorentzian", "--density", "1,2", "--snr", "20",
                                     "--precoder", "off", "--max-bits", "5000", "--format", "csv"},
                                    ".");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("assumes white noise"), std::string::npos) << run.err;
  // The leading comma and the closing newline pin these as the last three columns of a row, so a
  // column added after them breaks the match.
  EXPECT_NE(run.out.find(",lorentzian,1,no\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(",lorentzian,2,no\n"), std::string::npos) << run.out;
}

TEST(BerOnTheLorentzianChannel, AGeneralizedTargetGivesEachPointItsOwnCoefficients) {
  const ProgramRun run =
      RunProgram(VORLUND_CLI,
                 {"ber", "--channel", "lorentzian", "--density", "1.5,2.5", "--target", "gpr3", "--snr", "20",
                  "--precoder", "off", "--max-bits", "5000", "--format", "json", "--quiet"},
                 ".");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json.at("parameters").at("target").at("name"), "gpr3");
  const auto& points = json.at("points");
  ASSERT_EQ(points.size(), 2u);
  const auto& low = points[0].at("target_coefficients");
  const auto& high = points[1].at("target_coefficients");
  ASSERT_EQ(low.size(), 3u);
  // An exact comparison of doubles is meant: the leading coefficient is set to one, not merely
  // close to it.
  EXPECT_EQ(low[0].get<double>(), 1.0);
  // Compares the whole arrays, so one differing coefficient is enough. Reusing one density's
  // design for both points would make them equal and fail.
  EXPECT_NE(low, high);
}

TEST(DesignCommand, HelpShowsExamples) {
  const ProgramRun run = Design({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("vorlund-cli design --density 1:0.25:3"), std::string::npos) << run.out;
}

TEST(DesignCommand, JsonHoldsEveryDensityTargetAndTheEqualizerTaps) {
  // The range reads start:step:stop, so 1:1.5:2.5 gives the densities 1 and 2.5. The second
  // --targets adds to the first instead of replacing it, which makes three targets and 2 x 3 = 6
  // designs.
  const ProgramRun run = Design({"--density", "1:1.5:2.5", "--targets", "pr4,gpr4", "--targets", "1,2,1",
                                 "--equalizer", "15", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  const auto& designs = json.at("designs");
  ASSERT_EQ(designs.size(), 6u);
  for (std::size_t i = 0; i < designs.size(); ++i) {
    const auto& design = designs[i];
    // Density is the outer order and target the inner one: designs 0 to 2 belong to 1.0 and
    // designs 3 to 5 to 2.5. The fixed indexes below rely on this.
    EXPECT_EQ(design.at("user_density").get<double>(), i < 3 ? 1.0 : 2.5);
    EXPECT_EQ(design.at("equalizer").size(), 15u);
    EXPECT_EQ(design.at("coefficients").at(0).get<double>(), 1.0);
  }
  EXPECT_EQ(designs[1].at("target"), "gpr4");
  EXPECT_EQ(designs[1].at("coefficients").size(), 4u);
  // A target given by its coefficients must come back unchanged.
  EXPECT_EQ(designs[2].at("coefficients"), nlohmann::json({1.0, 2.0, 1.0}));
  // JSON has no NaN or infinity, so being a number also means being finite.
  EXPECT_TRUE(designs[0].at("fom_db").is_number());
}

}  // namespace
