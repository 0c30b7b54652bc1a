/*
 * Runs the built command-line program as a separate process and checks what a user would see: exit
 * status, both output streams and the files written. Rows and plots are compared with the values
 * and golden image that belong to the window, so the program and the window must agree. The tests
 * based on Cli work in a folder of their own, while the last one examines the binary itself. The
 * interrupt test starts the program without waiting, watches its standard error, signals it and
 * then collects the result.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/plot_drawing.h"
#include "tests/app/first_runs.h"
#include "tests/cli/cli_fixture.h"
#include "tests/cli/run_program.h"
#include "tests/pngfile/png_reader.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgram = VORLUND_CLI;

std::string Stream(const ProgramRun& run, bool err) {
  return err ? run.err : run.out;
}

// Status 2 stands for a command line that is refused, and status 1 for a file that cannot be read
// or written. The rows look for a part of the message, so the rest of its wording may change
// without breaking them.
TEST_F(Cli, CommandLinesGiveTheirExitStatusAndMessage) {
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here. The
  // program has to notice the file type and refuse it, or the rows that name this file would hang.
  ASSERT_EQ(mkfifo((dir_ / "fifo.pal").c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    int status;
    bool onStderr;
    std::string expected;  // a part of that stream
  };
  // Several rows pass a value that begins with a dash, such as "-1,0,1" or "-3", which must be
  // taken as the option's value and not as another option. The last row has both a missing shard
  // and an output folder that does not exist. It expects the complaint about the output, so the
  // output is tried before the shards are read.
  const Case cases[] = {
      {{"--help"}, 0, false, "ber-merge"},
      {{"--version"}, 0, false, "vorlund-cli " VORLUND_VERSION},
      {{"rows", "--help"}, 0, false, "written '-'"},
      {{"plot", "--help"}, 0, false, "--palette"},
      {{"ber", "--help"}, 0, false, "--shard"},
      {{"ber-merge", "--help"}, 0, false, "--allow-partial"},
      {{}, 2, true, "(see 'vorlund-cli --help')"},
      {{"frobnicate"},
       2,
       true,
       "unknown command \"frobnicate\"; the commands are rows, plot, ber, ber-merge"},
      {{"plto", "--run", "1"}, 2, true, "unknown command \"plto\"; did you mean plot?"},
      {{"--frob"}, 2, true, "unknown option --frob (see 'vorlund-cli --help')"},
      {{"ber", "--snrr", "6"},
       2,
       true,
       "unknown option --snrr; did you mean --snr? (see 'vorlund-cli ber --help')"},
      {{"rows", "--runs", "1", "--fromat", "csv"},
       2,
       true,
       "unknown option --fromat; did you mean --format?"},
      {{"ber", "--snr", "6", "--target", "-1,0,1", "--max-bits", "1e3", "-q"}, 0, false, "\"points\""},
      {{"rows", "--runs", std::string(5000, '7')},
       2,
       true,
       "--runs: \"" + std::string(40, '7') + "...\" (5000 characters) is not a run number (1 to 100000000)"},
      {{"rows", "--runs", "-3"}, 2, true, "--runs: \"-3\" is not a run N or a range A-B of runs"},
      {{"plot", "--run", "1e3", "--out", "{dir}/p.png"},
       2,
       true,
       "--run: \"1e3\" is not a whole number from 0 to 100000000"},
      {{"ber", "--snr", "6", "--threads", "257"},
       2,
       true,
       "--threads: \"257\" is not a whole number from 0 to 256"},
      {{"rows"}, 2, true, "--runs is required (see 'vorlund-cli rows --help')"},
      {{"rows", "--runs", "0"}, 2, true, "--runs: runs start at 1 (see 'vorlund-cli rows --help')"},
      {{"rows", "--runs", "5-2"}, 2, true, "--runs: range 5-2 runs backwards"},
      {{"rows", "--runs", "one"}, 2, true, "--runs: \"one\" is not a run number"},
      {{"rows", "--runs", "1", "--format", "xml"}, 2, true, "--format: \"xml\" is not text, csv or json"},
      {{"rows", "--runs", "1", "--out", "{dir}/none/rows.txt"}, 1, true, "No such file or directory"},
      {{"plot", "--out", "{dir}/p.png"}, 2, true, "--run is required"},
      {{"plot", "--run", "x", "--out", "{dir}/p.png"}, 2, true, "--run"},
      {{"plot", "--run", "-1", "--out", "{dir}/p.png"}, 2, true, "--run"},
      {{"plot", "--run", "1", "--out", "{dir}/none/p.png"},
       1,
       true,
       "cannot write " + dir_.string() + "/none/p.png: No such file or directory"},
      {{"plot", "--run", "1", "--out", "{dir}/p.png", "--palette", "{dir}/fifo.pal"},
       1,
       true,
       "cannot use palette " + dir_.string() + "/fifo.pal: not a regular file"},
      {{"plot", "--run", "1", "--out", "{dir}/p.png", "--palette", "{dir}/none.pal"},
       1,
       true,
       "No such file or directory"},
      {{"ber", "--snr", "1:0:3"},
       2,
       true,
       "--snr: the step of \"1:0:3\" is not above 0 (see 'vorlund-cli ber --help')"},
      {{"ber", "--snr", "six"}, 2, true, "--snr: \"six\" is not a number"},
      {{"ber", "--snr", "-7000"}, 2, true, "--snr: an SNR of -7000"},
      {{"ber", "--snr", "6", "--shard", "4/3"}, 2, true, "--shard: shard 4/3 does not exist"},
      {{"ber", "--snr", "6", "--shard", "two"}, 2, true, "--shard:"},
      {{"ber", "--snr", "6", "--max-bits", "lots"}, 2, true, "--max-bits: \"lots\" is not a number"},
      {{"ber", "--snr", "6", "--min-errors", "0"}, 2, true, "--min-errors: \"0\" is below 1"},
      {{"ber", "--snr", "6", "--seed", "-4"}, 2, true, "--seed:"},
      {{"ber", "--snr", "6", "--snr-definition", "power"},
       2,
       true,
       "--snr-definition: unknown SNR definition"},
      {{"ber", "--snr", "6", "--threads", "many"}, 2, true, "--threads"},
      {{"ber", "--snr", "6", "--detector", "guess"},
       2,
       true,
       "--detector: \"guess\" is not viterbi or threshold"},
      {{"ber", "--snr", "6", "--target", "epr4", "--detector", "threshold"},
       2,
       true,
       "--detector/--precoder:"},
      {{"ber", "--snr", "6", "--target", "0,1"}, 2, true, "--target:"},
      {{"ber", "--snr", "6", "--out", "{dir}/none/b.json"}, 1, true, "No such file or directory"},
      {{"ber-merge"}, 2, true, "shards is required"},
      {{"ber-merge", "{dir}/none.json"}, 1, true, dir_.string() + "/none.json: No such file or directory"},
      {{"ber-merge", "{dir}/fifo.pal"}, 1, true, dir_.string() + "/fifo.pal: not a regular file"},
      {{"ber-merge", "{dir}/none.json", "--out", "{dir}/none/m.json"},
       1,
       true,
       "cannot write " + dir_.string() + "/none/m.json: No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string line;
    // Each argument is cut to 80 characters so that the one with 5000 digits does not flood a
    // failure report.
    for (const std::string& arg : c.args) line.append(" ").append(arg.substr(0, 80));
    const ProgramRun run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << line << "\n" << run.err;
    EXPECT_NE(Stream(run, c.onStderr).find(c.expected), std::string::npos)
        << line << "\nstdout: " << run.out << "\nstderr: " << run.err;
    // A failed command says why in exactly one line on standard error and leaves standard output
    // empty, so a program reading its output gets nothing to mistake for a result.
    if (c.status != 0) {
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << line << ": one line\n" << run.err;
      EXPECT_EQ(run.out, "") << line;
    }
    // The FIFO made above is the one entry that may remain after a failure. The rows share the
    // folder, so a stray file from one row also makes the failing rows after it report.
    const std::vector<std::string> left = Entries();
    EXPECT_TRUE(left == std::vector<std::string>{"fifo.pal"} || (c.status == 0 && !left.empty()))
        << line << ": a failure leaves no file";
  }
}

// Keeps the help texts complete: a new option needs a readable placeholder, and a command's help
// needs an example that begins with that command.
TEST_F(Cli, EveryHelpEndsWithExamplesAndTheExitStatusesAndNamesItsPlaceholders) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> placeholders;
  };
  const Case cases[] = {
      {{"--help"}, {}},
      {{"rows", "--help"}, {"--runs LIST", "--format text|csv|json", "--out FILE"}},
      {{"plot", "--help"}, {"--run N", "--out FILE.png", "--palette FILE"}},
      {{"ber", "--help"},
       {"--snr START:STEP:STOP|LIST", "--shard K/N", "--threads N", "Worker threads, 0 to 256"}},
      {{"ber-merge", "--help"}, {"SHARD.json...", "--format json|csv"}},
      {{"design", "--help"}, {"--density START:STEP:STOP|LIST", "--format text|csv|json"}},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Run(c.args);
    SCOPED_TRACE(c.args.front());
    EXPECT_EQ(run.status, 0) << run.err;
    // CLI11 prints TEXT for a string option that was given no type name of its own, so finding it
    // means a placeholder was forgotten.
    EXPECT_EQ(run.out.find("TEXT"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("status 141"), std::string::npos) << run.out;
    // The general help is called with a single argument and has no command whose name could start
    // the example, so it is left out of this check.
    if (c.args.size() > 1) {
      const std::size_t examples = run.out.find("Examples:\n  vorlund-cli " + c.args.front() + " ");
      EXPECT_NE(examples, std::string::npos) << run.out;
    }
    for (const std::string& placeholder : c.placeholders)
      EXPECT_NE(run.out.find(placeholder), std::string::npos) << placeholder << " in\n" << run.out;
  }
}

// CLI11 reads a whole number with a leading 0 as octal; the check before it reads decimal.
TEST_F(Cli, AWholeNumberWithALeadingZeroIsDecimal) {
  // Read as octal, 010 would be run 8. Run 8 is therefore plotted as well, so that the comparison
  // below can tell the wrong reading from the right one.
  for (const char* run : {"010", "10", "8"})
    ASSERT_EQ(Run({"plot", "--run", run, "--out", std::string("{dir}/") + run + ".png"}).status, 0) << run;
  EXPECT_EQ(Contents("010.png"), Contents("10.png"));
  EXPECT_NE(Contents("010.png"), Contents("8.png"));
}

TEST_F(Cli, HelpThatCannotBeWrittenFails) {
  // A shell is needed for the redirection. Writes to /dev/full fail as if the disk were full, and
  // with buffered output that error may not show until the flush, so the program has to check
  // there too. The quotes keep a path with spaces in one piece.
  const ProgramRun run = RunProgram(
      "/bin/bash", {"-c", std::string("'") + VORLUND_CLI + "' ber --help > /dev/full"}, dir_.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vorlund-cli: cannot write standard output: No space left on device\n");
}

// The rows of a text report: "Caption: digits" lines under "run N".
std::vector<std::string> TextRows(const RunRows& run) {
  // The captions are padded to 14 characters, so the digits of the four rows start in the same
  // column. The comparison with the report is exact, spaces included.
  return {std::string("Raw Data:     ") + run.raw, std::string("Precoder:     ") + run.precoded,
          std::string("NRZI Encoder: ") + run.nrzi, std::string("Sampled Data: ") + run.sampled};
}

// Turns a compact row into numbers, with '-' standing for -1: "10-1" gives 1, 0, -1, 1. Other
// characters are taken as single digits without a check.
std::vector<int> Levels(const char* digits) {
  std::vector<int> levels;
  for (const char* d = digits; *d != '\0'; ++d) levels.push_back(*d == '-' ? -1 : *d - '0');
  return levels;
}

// Checks the three formats against the same two known runs: text in full, JSON value by value, and
// the first two lines of the CSV file.
TEST_F(Cli, RowsOfRunsOneAndTwoAreTheWindowsFirstRuns) {
  const ProgramRun text = Run({"rows", "--runs", "1-2"});
  ASSERT_EQ(text.status, 0) << text.err;
  std::string expected;
  for (const auto& [number, run] : {std::pair{1, kFirstRun}, std::pair{2, kSecondRun}}) {
    expected += "run " + std::to_string(number) + "\n";
    for (const std::string& row : TextRows(run)) expected += row + "\n";
  }
  EXPECT_EQ(text.out, expected);

  // The runs are asked for in reverse, yet index 0 must hold run 1, because the list is put in
  // ascending order before it is used.
  const ProgramRun json = Run({"rows", "--runs", "2,1", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json runs = nlohmann::json::parse(json.out);
  ASSERT_EQ(runs.size(), 2u);
  for (const auto& [index, run] : {std::pair{0, kFirstRun}, std::pair{1, kSecondRun}}) {
    EXPECT_EQ(runs[index]["run"], index + 1);
    EXPECT_EQ(runs[index]["raw"].get<std::vector<int>>(), Levels(run.raw));
    EXPECT_EQ(runs[index]["precoded"].get<std::vector<int>>(), Levels(run.precoded));
    EXPECT_EQ(runs[index]["nrzi"].get<std::vector<int>>(), Levels(run.nrzi));
    EXPECT_EQ(runs[index]["sampled"].get<std::vector<int>>(), Levels(run.sampled));
  }

  // Run 2 is asked for alone here, and its raw row must match the one it has when run 1 is printed
  // before it. A run's values may not depend on which other runs were requested.
  const ProgramRun csv = Run({"rows", "--runs", "2", "--format", "csv", "--out", "{dir}/rows.csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  std::ifstream file(dir_ / "rows.csv");
  std::string header, line;
  std::getline(file, header);
  // rfind with position 0 can match at the start only, which makes this a test for a prefix.
  EXPECT_EQ(header.rfind("run,row,bit0,bit1,", 0), 0u) << header;
  std::getline(file, line);
  // The expected line is the run number, the row's name and then one column per bit, so digits 1,
  // 0, 1 would give "2,raw,1,0,1".
  std::string raw = "2,raw";
  for (const int level : Levels(kSecondRun.raw)) raw.append(",").append(std::to_string(level));
  EXPECT_EQ(line, raw);
}

// The picture is compared by palette index and the palette separately, so a failure shows whether
// the drawing or the colours changed.
TEST_F(Cli, PlotOfRunOneIsTheWindowsGoldenImageInTheWindowsColours) {
  const ProgramRun run = Run({"plot", "--run", "1", "--out", "{dir}/run1.png"});
  ASSERT_EQ(run.status, 0) << run.err;
  const IndexedPng png = ReadIndexedPng((dir_ / "run1.png").string());
  ASSERT_EQ(png.error, "");
  ASSERT_EQ(png.width, kPlotWidth);
  ASSERT_EQ(png.height, kPlotHeight);

  // A binary PGM file has a short text header followed by one byte per pixel. Those bytes are
  // compared directly with the palette indices of the PNG.
  std::ifstream golden(std::string(VORLUND_GOLDEN_DIR) + "/plot_run1.pgm", std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  golden >> magic >> width >> height >> maxValue;
  // Takes the single whitespace character that ends the header. Without this the pixels would be
  // read one byte too early and all be shifted.
  golden.get();
  std::vector<std::uint8_t> expected(static_cast<std::size_t>(kPlotWidth) * kPlotHeight);
  // A file with too few bytes sets the stream's fail bit, which the assertion on the stream then
  // reports.
  golden.read(reinterpret_cast<char*>(expected.data()), static_cast<std::streamsize>(expected.size()));
  ASSERT_TRUE(golden) << "golden image";
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both pixel buffers.
  EXPECT_TRUE(png.pixels == expected) << "pixels differ from the golden image";

  ASSERT_EQ(png.palette.size(), 256u);
  // Entries that the window's colour table does not name must be black, so the full palette of 256
  // is determined and not just the colours in use.
  for (int k = 0; k < 256; ++k) {
    std::array<std::uint8_t, 3> colour{0, 0, 0};
    for (const PlotColour& c : kPlotColours)
      if (c.index == k) colour = {c.red, c.green, c.blue};
    EXPECT_EQ(png.palette[k], colour) << "entry " << k;
  }
}

// Plots the same run with and without the palette file. The pixel indices must be identical, since
// a palette changes what an index looks like and not which index is drawn.
TEST_F(Cli, PaletteFileRecoloursThePlotAndKeepsItsIndices) {
  // A JASC palette giving entries 0..2; the rest stay the window's.
  std::ofstream(dir_ / "three.pal") << "JASC-PAL\n0100\n3\n255 255 255\n1 2 3\n4 5 6\n";
  // The stream that wrote the palette was a temporary, so the file is already flushed and closed
  // when the program starts.
  ASSERT_EQ(Run({"plot", "--run", "0", "--out", "{dir}/plain.png"}).status, 0);
  const ProgramRun run =
      Run({"plot", "--run", "0", "--out", "{dir}/pal.png", "--palette", "{dir}/three.pal"});
  ASSERT_EQ(run.status, 0) << run.err;
  const IndexedPng plain = ReadIndexedPng((dir_ / "plain.png").string());
  const IndexedPng coloured = ReadIndexedPng((dir_ / "pal.png").string());
  ASSERT_EQ(coloured.error, "");
  EXPECT_TRUE(plain.pixels == coloured.pixels);
  EXPECT_EQ(coloured.palette[0], (std::array<std::uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(coloured.palette[2], (std::array<std::uint8_t, 3>{4, 5, 6}));
  // Entry 14 lies beyond the three that the file gives, so it keeps the window's yellow.
  EXPECT_EQ(coloured.palette[14], plain.palette[14]);
  EXPECT_EQ(plain.palette[14], (std::array<std::uint8_t, 3>{255, 255, 0}));
}

// Slurps a growing file until it holds `text` or the deadline passes.
bool WaitForText(const fs::path& path, const std::string& text, std::chrono::seconds deadline) {
  // A steady clock is used because a change of the system time must not shorten or stretch the
  // wait.
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    // The file is opened anew and read from the start each time, so text that arrives in pieces is
    // still found whole. A file that does not exist yet reads as empty and the wait goes on.
    std::ifstream in(path);
    if (std::string(std::istreambuf_iterator<char>(in), {}).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST_F(Cli, CtrlCStopsASweepAndWritesThePointsDoneMarkedPartial) {
  // 0 dB reaches its 100 errors in the first chunk; at 40 dB no error comes, so that point runs until
  // stopped.
  const int pid = StartProgram(
      kProgram, {"ber", "--snr", "0,40", "--max-bits", "1e15", "--out", (dir_ / "sweep.json").string()},
      dir_);
  // This must hold before kill is called: a pid of 0 would signal the test's own process group,
  // and -1 every process it may signal.
  ASSERT_GT(pid, 0);
  // The signal has to come after the first point is finished and while the second is running.
  // Progress on standard error is the sign for that, where a fixed delay would depend on the
  // machine's speed.
  const bool firstPointDone = WaitForText(dir_ / ".stderr", "point 1/2", std::chrono::seconds(120));
  kill(pid, SIGINT);
  // The program is signalled and collected before the wait's result is asserted, because a failed
  // ASSERT leaves the test at once and the long sweep would go on running.
  const ProgramRun run = FinishProgram(pid, dir_);
  ASSERT_TRUE(firstPointDone) << run.err;
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("interrupted: wrote the points done so far, marked partial"), std::string::npos)
      << run.err;

  std::ifstream in(dir_ / "sweep.json");
  const nlohmann::json sweep = nlohmann::json::parse(in);
  EXPECT_EQ(sweep["partial"], true);
  // The first point must be there and have met its error target. The second may be missing, but if
  // it is listed it has to say that it was stopped.
  ASSERT_GE(sweep["points"].size(), 1u);
  EXPECT_EQ(sweep["points"][0]["snr_db"], 0.0);
  EXPECT_EQ(sweep["points"][0]["end"], "error-target");
  EXPECT_GE(sweep["points"][0]["bit_errors"].get<std::uint64_t>(), 100u);
  for (const nlohmann::json& point : sweep["points"])
    if (point["snr_db"] == 40.0) {
      EXPECT_EQ(point["end"], "stopped");
    }
  EXPECT_EQ(Entries(), std::vector<std::string>{"sweep.json"}) << "no temporary file is left";
}

// Without --precoder the target decides: its own precoder where one exists, none where it cannot, so the
// defaults never refuse a target they accept.
TEST_F(Cli, DefaultPrecoderFollowsTheTarget) {
  struct Case {
    std::vector<std::string> args;
    std::string variant;
  };
  // A precoder goes with the named targets pr4 and epr4. The two targets given as coefficients and
  // gpr4 get none, also for 2,0,-2, which is pr4's 1,0,-1 doubled.
  const Case cases[] = {
      {{"--target", "pr4"}, "viterbi+precoder"},
      {{"--target", "1 0.5 -0.5"}, "viterbi-noprecoder"},
      {{"--target", "2,0,-2"}, "viterbi-noprecoder"},
      {{"--channel", "lorentzian", "--density", "2", "--target", "epr4"}, "viterbi+precoder"},
      {{"--channel", "lorentzian", "--density", "2", "--target", "gpr4"}, "viterbi-noprecoder"},
  };
  for (const Case& c : cases) {
    // The label of the chosen variant is all that is looked at, so 1000 bits are enough and the
    // error rate does not matter.
    std::vector<std::string> args{"ber", "--snr", "20", "--max-bits", "1000", "--quiet", "--format", "json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args[1]);
    const ProgramRun run = Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json sweep = nlohmann::json::parse(run.out);
    ASSERT_EQ(sweep["points"].size(), 1u);
    EXPECT_EQ(sweep["points"][0]["variant"], c.variant);
  }
}

// Guards the program's ability to run on a machine without a desktop. ldd also lists libraries
// that are pulled in by other libraries, so an indirect dependency is found too.
TEST(CliBinary, LinksNoQtNorAnyWindowSystemLibrary) {
  // mkstemp writes the name it chose over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char listing[] = "/tmp/vorlund-ldd-XXXXXX";
  const int fd = mkstemp(listing);
  ASSERT_GE(fd, 0);
  // Just the unique name is needed from here on, as the shell opens the file itself.
  close(fd);
  const std::string command = "ldd '" + kProgram + "' > " + listing + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(listing);
  const std::string libraries{std::istreambuf_iterator<char>(in), {}};
  std::remove(listing);
  // Proves that the listing is a real one. An empty or unexpected listing would otherwise pass the
  // checks for absent libraries below.
  EXPECT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
  for (const char* unwanted : {"libQt", "libX11", "libxcb", "libwayland", "libGL"})
    EXPECT_EQ(libraries.find(unwanted), std::string::npos) << unwanted << " in\n" << libraries;
}

}  // namespace
