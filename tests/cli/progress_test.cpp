#include <gtest/gtest.h>
#include <stdlib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "cli/progress.h"
#include "support/temp_dir.h"
#include "tests/cli/run_program.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgram = VORLUND_CLI;

// What a terminal `columns` wide shows for the bytes it receives: it wraps at the right edge as xterm does
// (the cursor waits in the last column until the next character), moves on \r, \n and \b, and erases with
// ESC [ K. Anything else is collected in Unknown(), since terminals differ on it.
class Screen {
 public:
  explicit Screen(int columns) : columns_(columns) {}

  void Show(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      const char c = bytes[at];
      if (c == '\r') {
        MoveTo(row_, 0);
      } else if (c == '\n') {
        MoveTo(row_ + 1, column_);
      } else if (c == '\b') {
        MoveTo(row_, std::max(0, column_ - 1));
      } else if (c == '\x1b') {
        std::size_t end = at + 1;
        if (end < bytes.size() && bytes[end] == '[')
          while (++end < bytes.size() && !(bytes[end] >= '@' && bytes[end] <= '~')) {
          }
        const std::string_view sequence = bytes.substr(at, end + 1 - at);
        if (sequence == "\x1b[K" || sequence == "\x1b[0K")
          Line().replace(static_cast<std::size_t>(column_), std::string::npos, columns_ - column_, ' ');
        else
          unknown_ += "ESC" + std::string(sequence.substr(1)) + " ";
        at = end;
      } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
        unknown_ += "byte " + std::to_string(static_cast<unsigned char>(c)) + " ";
      } else {
        if (wrapPending_) MoveTo(row_ + 1, 0);
        Line()[static_cast<std::size_t>(column_)] = c;
        if (column_ + 1 < columns_)
          ++column_;
        else
          wrapPending_ = true;
      }
    }
  }

  // The rows down to the last one written, without trailing blanks.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (std::string row : lines_) rows.push_back(row.erase(row.find_last_not_of(' ') + 1));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
  int Row() const { return row_; }
  int Column() const { return wrapPending_ ? columns_ : column_; }
  const std::string& Unknown() const { return unknown_; }

 private:
  void MoveTo(int row, int column) {
    row_ = row;
    column_ = column;
    wrapPending_ = false;
  }
  std::string& Line() {
    while (static_cast<int>(lines_.size()) <= row_) lines_.emplace_back(columns_, ' ');
    return lines_[static_cast<std::size_t>(row_)];
  }

  int columns_;
  int row_ = 0, column_ = 0;
  bool wrapPending_ = false;
  std::vector<std::string> lines_;
  std::string unknown_;
};

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class Progress : public ::testing::Test {
 protected:
  // Standard error on a terminal `columns` wide, or on a pipe for 0.
  ProgramRun Watch(const std::vector<std::string>& args, int columns, const std::string& ctrlCAfter = "",
                   int ctrlCSeen = 1, const std::string& term = "xterm") const {
    return RunWatchingStderr(kProgram, args, dir_.string(),
                             {.columns = columns,
                              .ctrl_c_after = ctrlCAfter,
                              .ctrl_c_seen = ctrlCSeen,
                              .deadline = std::chrono::seconds(120),
                              .term = term});
  }

  TempDir temp_{"vorlund-progress"};
  fs::path dir_ = temp_.path();
};

// Four points of 16 chunks each: done in well under a second, with a redraw after every point at least.
const std::vector<std::string> kShortSweep = {"ber",          "--snr", "0:2:6",    "--max-bits", "1e6",
                                              "--min-errors", "1e15",  "--format", "csv"};

TEST_F(Progress, BarOnATerminalIsRedrawnInPlaceWithinTheWidthAndItsLineIsEnded) {
  const ProgramRun plain = RunProgram(kProgram, kShortSweep, dir_.string());
  ASSERT_EQ(plain.status, 0) << plain.err;
  struct Case {
    int columns;
    bool bar;     // wide enough for the bar itself besides the figures
    bool points;  // wide enough to count the points
  };
  const Case cases[] = {{24, false, false}, {40, true, true}, {80, true, true}, {200, true, true}};
  // A time as DurationText writes it, then "left".
  const std::regex timeLeft(R"((\d+h\d\dm|\d+m\d\ds|\d+s|over 99h) left)");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " columns");
    const ProgramRun run = Watch(kShortSweep, c.columns);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, plain.out) << "the result does not depend on where progress goes";

    Screen screen(c.columns);
    screen.Show(run.err);
    EXPECT_EQ(screen.Unknown(), "") << run.err;
    const std::vector<std::string> rows = screen.Rows();
    // Every redraw over the one line: a bar wider than the terminal wraps, and the next redraw, going
    // back to the start of the wrapped part only, leaves its first part behind as a stale row.
    EXPECT_EQ(rows.size(), 1u) << run.err;
    if (rows.size() != 1) continue;
    EXPECT_LT(rows[0].size(), static_cast<std::size_t>(c.columns))
        << "the last column stays free, since some terminals wrap as soon as it is written: " << rows[0];
    EXPECT_GE(Count(run.err, " left"), 4u) << "drawn after each point: " << run.err;
    const std::ptrdiff_t timed =
        std::distance(std::sregex_iterator(run.err.begin(), run.err.end(), timeLeft), std::sregex_iterator());
    EXPECT_EQ(static_cast<std::size_t>(timed), Count(run.err, " left")) << "each draw says the time left";
    EXPECT_TRUE(std::regex_search(rows[0], timeLeft)) << rows[0];
    EXPECT_NE(rows[0].find("100%"), std::string::npos) << rows[0];
    if (c.bar) {
      EXPECT_NE(rows[0].find("[###"), std::string::npos) << rows[0];
    }
    if (c.points) {
      EXPECT_NE(rows[0].find("4/4 points"), std::string::npos) << rows[0];
    }
    EXPECT_EQ(screen.Row(), 1) << "the shell's prompt starts on the next line";
    EXPECT_EQ(screen.Column(), 0);
  }
}

TEST_F(Progress, OnAPipeALinePerPointWithoutControlCodesAndQuietShowsNothing) {
  const ProgramRun plain = RunProgram(kProgram, kShortSweep, dir_.string());
  ASSERT_EQ(plain.status, 0) << plain.err;

  // A pipe, and a terminal that cannot redraw (an editor's shell buffer): it would show the codes as text.
  for (const char* term : {"", "dumb"}) {
    SCOPED_TRACE(*term ? "TERM=dumb" : "a pipe");
    const ProgramRun piped = *term ? Watch(kShortSweep, 80, "", 1, term) : Watch(kShortSweep, 0);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, plain.out);
    // A terminal turns each \n into \r\n on its way out.
    std::string err = piped.err;
    if (*term) std::erase(err, '\r');
    EXPECT_EQ(err.find_first_of("\r\x1b"), std::string::npos) << piped.err;
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = err.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(err.substr(start, end - start));
    EXPECT_EQ(err.size(), lines.empty() ? 0 : err.rfind('\n') + 1) << "every line ended";
    ASSERT_EQ(lines.size(), 4u) << piped.err;
    for (std::size_t k = 0; k < lines.size(); ++k)
      EXPECT_EQ(lines[k].rfind("point " + std::to_string(k + 1) + "/4: viterbi", 0), 0u) << lines[k];
  }

  std::vector<std::string> quiet = kShortSweep;
  quiet.push_back("--quiet");
  for (const int columns : {0, 80}) {
    const ProgramRun run = Watch(quiet, columns);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << columns << " columns (0: a pipe)";
    EXPECT_EQ(run.out, plain.out);
  }
}

TEST_F(Progress, CtrlCAtTheTerminalEndsTheBarsLineAndWritesThePartialSweep) {
  // 0 dB reaches its 100 errors in the first chunk; at 40 dB no error comes, so that point runs until
  // stopped. Ctrl+C is typed at the bar's fourth redraw after the first point: a redraw follows each batch
  // summed, so by then the second point has chunks of its own (a point stopped before any is left out).
  const ProgramRun run =
      Watch({"ber", "--snr", "0,40", "--max-bits", "1e15", "--out", (dir_ / "sweep.json").string()}, 80,
            "1/2 points", 4);
  EXPECT_EQ(run.status, 1) << "an interrupted sweep is a failed run\n" << run.err;

  Screen screen(80);
  screen.Show(run.err);
  EXPECT_EQ(screen.Unknown(), "") << run.err;
  const std::vector<std::string> rows = screen.Rows();
  ASSERT_EQ(rows.size(), 2u) << run.err;
  EXPECT_NE(rows[0].find("1/2 points"), std::string::npos) << rows[0];
  EXPECT_NE(rows[0].find("stopped"), std::string::npos) << rows[0];
  EXPECT_EQ(rows[0].find("100%"), std::string::npos) << "the sweep did not finish: " << rows[0];
  EXPECT_EQ(rows[1], "vorlund-cli: interrupted: wrote the points done so far, marked partial");
  EXPECT_EQ(screen.Row(), 2);
  EXPECT_EQ(screen.Column(), 0);

  std::ifstream in(dir_ / "sweep.json");
  const nlohmann::json sweep = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(sweep.is_discarded()) << "the partial sweep is written";
  EXPECT_EQ(sweep["partial"], true);
  ASSERT_EQ(sweep["points"].size(), 2u);
  EXPECT_EQ(sweep["points"][0]["end"], "error-target");
  EXPECT_EQ(sweep["points"][1]["end"], "stopped");
}

TEST(ProgressText, TimeLeft) {
  const struct {
    double seconds;
    const char* shown;
  } cases[] = {
      {0.0, "0s"},         {59.4, "59s"},        {59.5, "1m00s"},        {3599.0, "59m59s"},
      {3600.0, "1h00m"},   {359999.0, "99h59m"}, {359999.5, "over 99h"}, {1e12, "over 99h"},
      {1e300, "over 99h"}, {-1.0, "?"},          {std::nan(""), "?"},    {HUGE_VAL, "over 99h"},
  };
  for (const auto& c : cases) EXPECT_EQ(DurationText(c.seconds), c.shown) << c.seconds;
}

}  // namespace
