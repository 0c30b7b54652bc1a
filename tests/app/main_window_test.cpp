/*
 * Drives the main window as a user would and checks its layout, captions, focus, locale handling
 * and the four rows of forty digits printed by each run. Rows are compared by pixels: the expected
 * string is drawn off screen in the window's own font and held against a grab of the window. The
 * sampled row is checked in two bands, because a -1 is printed as a 1 with a bar above it. The run
 * tables describe the first two runs after a start, so a test that uses them depends on how many
 * runs came before.
 */
#include "app/main_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/channel.h"
#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/dialog_settings.h"
#include "platform/image.h"
#include "platform/picture.h"
#include "tests/app/first_runs.h"
#include "tests/app/program_window.h"
#include "tests/platform/support/ui_driver.h"

namespace {

constexpr std::uint32_t kFace = 0xF0F0F0;

struct Point {
  int x, y;
};
// Top left corner of each row's text cell, in client pixels. The rows lie 17 below the tops of the
// upper captions (5 + 17 = 22) and 15 below those of the lower ones (445 + 15 = 460).
constexpr Point kRawAt{40, 22}, kPrecodedAt{340, 22}, kNrziAt{40, 460}, kSampledAt{340, 460};

std::string Digits(const std::int32_t (&values)[kBits]) {
  std::string digits;
  for (const std::int32_t value : values) digits += value < 0 ? '-' : static_cast<char>('0' + value);
  return digits;
}

// Text as the window's font draws it on the window colour, for comparing with the window's pixels.
class ReferenceText {
 public:
  explicit ReferenceText(const std::string& text) {
    image_.SetWidth(400);
    image_.SetHeight(30);
    TCanvas& canvas = *image_.Canvas();
    // Font and background have to equal the window's, or even the right digits would mismatch. The
    // ink searches also rely on the background reading back as kFace.
    canvas.Font()->Assign(*Form1->Canvas()->Font());
    canvas.Brush()->SetColor(clBtnFace);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.TextOut(0, 0, text);
    width = canvas.TextWidth(text);
    height = canvas.TextHeight(text);
  }
  std::uint32_t At(int x, int y) const { return image_.Picture()->PixelRGB(x, y); }
  // The first pixel row with ink.
  int InkTop() const {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (At(x, y) != kFace) return y;
    // A text without ink gives height here and -1 from InkBottom, neither of which is a row of the
    // cell.
    return height;
  }
  int InkBottom() const {
    for (int y = height - 1; y >= 0; --y)
      for (int x = 0; x < width; ++x)
        if (At(x, y) != kFace) return y;
    return -1;
  }

  int width = 0;
  int height = 0;

 private:
  TImage image_{nullptr};
};

class MainWindow : public ProgramWindow {
 protected:
  // Where the row at `at` differs from `expected` ('-' read as '1'), counting only pixel rows from
  // `fromRow` of the text cell down; also ink right of the 40 characters.
  static int RowMismatches(const TScreenImage& window, Point at, std::string expected, int fromRow = 0) {
    // A -1 is printed as the digit 1 plus a bar, so below the bar its cell equals that of a 1. The
    // other three rows hold no '-' and pass through unchanged.
    std::replace(expected.begin(), expected.end(), '-', '1');
    const ReferenceText reference(expected);
    int mismatches = 0;
    for (int y = fromRow; y < reference.height; ++y) {
      for (int x = 0; x < reference.width; ++x)
        mismatches += window.At(at.x + x, at.y + y) != reference.At(x, y);
      // Eight columns past the text must be bare, so a 41st character counts as a mismatch too.
      for (int x = reference.width; x < reference.width + 8; ++x)
        mismatches += window.At(at.x + x, at.y + y) != kFace;
    }
    return mismatches;
  }

  void ExpectRows(const RunRows& run) {
    const TScreenImage window = Grab(*Form1);
    EXPECT_EQ(RowMismatches(window, kRawAt, run.raw), 0) << "raw data row";
    EXPECT_EQ(RowMismatches(window, kPrecodedAt, run.precoded), 0) << "precoder row";
    EXPECT_EQ(RowMismatches(window, kNrziAt, run.nrzi), 0) << "NRZI row";
    ExpectSampledRow(window, run.sampled);
  }

  // Below the digits' top the sampled row reads as its digits with -1 as "1"; above it, in the band
  // where only the bar can be, there is ink in exactly the cells of the -1 values.
  void ExpectSampledRow(const TScreenImage& window, const std::string& sampled) {
    const ReferenceText digits("0123456789");
    const int digitTop = digits.InkTop();
    const ReferenceText bar(std::string(1, static_cast<char>(175)));
    // Splitting the cell at digitTop works only while the bar and the digits share no pixel row. A
    // failed ASSERT leaves just this helper; the calling test goes on.
    ASSERT_LT(bar.InkBottom(), digitTop) << "the window font draws code 175 as a bar above the digits";

    EXPECT_EQ(RowMismatches(window, kSampledAt, sampled, digitTop), 0) << "sampled row digits";
    // Cells are found by the average advance. If 40 characters took 280 pixels, the advance would
    // be 7, cell 3 would span 361 to 368, and columns 363 to 366 would be searched.
    const double advance = ReferenceText(sampled).width / double(kBits);
    for (int i = 0; i < kBits; ++i) {
      bool barred = false;
      // The middle of the cell: a bar may reach a pixel into its neighbours.
      const int left = static_cast<int>(std::ceil(kSampledAt.x + i * advance)) + 2;
      const int right = static_cast<int>(std::floor(kSampledAt.x + (i + 1) * advance)) - 2;
      for (int y = kSampledAt.y; y < kSampledAt.y + digitTop; ++y)
        for (int x = left; x <= right; ++x) barred |= window.At(x, y) != kFace;
      EXPECT_EQ(barred, sampled[i] == '-') << "cell " << i;
    }
  }
};

TEST_F(MainWindow, IsAFixedWindowOfTheDesignedClientSize) {
  EXPECT_EQ(Form1->Caption(), "Vorlund");
  EXPECT_EQ(Form1->ClientWidth(), 688);
  EXPECT_EQ(Form1->ClientHeight(), 483);
  EXPECT_FALSE(IsUserResizable(*Form1));
  EXPECT_EQ(Form1->Color(), clBtnFace);
  EXPECT_EQ(Form1->Font()->Name(), "Courier New");
  EXPECT_EQ(Form1->Font()->Height(), -12);
  const TScreenImage window = Grab(*Form1);
  EXPECT_EQ(window.Width, 688);
  EXPECT_EQ(window.Height, 483);
  EXPECT_EQ(window.At(5, 5), kFace);
}

TEST_F(MainWindow, ControlsStandWhereTheLayoutPutsThem) {
  struct Case {
    const char* name;
    const TControl* control;
    int left, top, width, height;
  };
  // The button lies over the plot: its rows 408 to 432 fall within the plot's 40 to 439.
  const Case cases[] = {
      {"xmg", Form1->xmg, 40, 40, 600, 400},
      {"Button1", Form1->Button1, 296, 408, 89, 25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.control->Left(), c.left) << c.name;
    EXPECT_EQ(c.control->Top(), c.top) << c.name;
    EXPECT_EQ(c.control->Width(), c.width) << c.name;
    EXPECT_EQ(c.control->Height(), c.height) << c.name;
  }
  struct LabelCase {
    const TLabel* label;
    const char* caption;
    int left, top;
  };
  const LabelCase labels[] = {{Form1->Label4, "Raw Data:", 40, 5},
                              {Form1->Label5, "Precoder:", 340, 5},
                              {Form1->Label6, "NRZI Encoder:", 40, 445},
                              {Form1->Label7, "Sampled Data;", 340, 445}};
  for (const LabelCase& c : labels) {
    EXPECT_EQ(c.label->Caption(), c.caption);
    EXPECT_EQ(c.label->Left(), c.left) << c.caption;
    EXPECT_EQ(c.label->Top(), c.top) << c.caption;
    EXPECT_EQ(c.label->Font()->Name(), "MS Sans Serif");
    EXPECT_EQ(c.label->Font()->Height(), -12);
    EXPECT_GT(c.label->Width(), 0);
  }
}

TEST_F(MainWindow, ButtonIsFocusedAndCarriesItsAccelerator) {
  EXPECT_EQ(Form1->Button1->Caption(), "&Click to Run");
  EXPECT_EQ(Mnemonic(*Form1->Button1), 'C');
  EXPECT_EQ(AccessibleName(*Form1->Button1), "Click to Run");
  EXPECT_TRUE(HasFocus(*Form1->Button1));
}

TEST_F(MainWindow, CreationPreparesTheRun) {
  EXPECT_TRUE(ForceCurrentDirectory);
  EXPECT_EQ(Pulse[600], 1.0f);
  EXPECT_EQ(Pulse[620], -1.0f);
}

// One pixel row, 6 below the top of the text cell, stands for the whole cell. For the raw row the
// 290 columns end at 329, short of the precoder row at 340.
TEST_F(MainWindow, NoRowsBeforeTheFirstClick) {
  const TScreenImage window = Grab(*Form1);
  for (const Point at : {kRawAt, kPrecodedAt})
    for (int x = at.x; x < at.x + 290; ++x) ASSERT_EQ(window.At(x, at.y + 6), kFace) << x;
}

// Each press must start exactly one run. A doubled or lost one would shift the sequence, and the
// rows would no longer match the table.
TEST_F(MainWindow, FirstAndSecondClickPrintTheFirstAndSecondRun) {
  ClickWithMouse(*Form1->Button1);
  ExpectRows(kFirstRun);
  PressKey(*Form1, TKey::AltC);
  ExpectRows(kSecondRun);
}

TEST_F(MainWindow, SpaceAndEnterPressTheButton) {
  PressKey(*Form1, TKey::Space);
  ExpectRows(kFirstRun);
  PressKey(*Form1, TKey::Enter);
  ExpectRows(kSecondRun);
}

// Runs past the second have no table, so the arrays filled by the click supply the expected text.
// The strings are named locals because RunRows keeps bare pointers into them.
TEST_F(MainWindow, EachClickPrintsTheRunItDrew) {
  for (int run = 0; run < 4; ++run) {
    ClickWithMouse(*Form1->Button1);
    const std::string raw = Digits(RawData), precoded = Digits(Precoded), nrzi = Digits(Nrzi),
                      sampled = Digits(Sampled);
    ExpectRows({raw.c_str(), precoded.c_str(), nrzi.c_str(), sampled.c_str()});
  }
}

TEST_F(MainWindow, RowsSurviveARepaint) {
  ClickWithMouse(*Form1->Button1);
  CoverAndUncover(*Form1);
  ExpectRows(kFirstRun);
}

TEST_F(MainWindow, ExceptionInTheClickHandlerIsShownAndTheWindowGoesOn) {
  Form1->Button1->SetOnClick([](TObject*) { throw Exception("run failed"); });
  ClickWithMouse(*Form1->Button1);
  EXPECT_EQ(shown, std::vector<std::string>{"run failed"});
  shown.clear();
  // With the real handler back, the first run must appear, which shows that the failed click used
  // up no run.
  Form1->Button1->SetOnClick([](TObject* sender) { Form1->Button1Click(sender); });
  ClickWithMouse(*Form1->Button1);
  ExpectRows(kFirstRun);
}

struct LocaleCase {
  const char* locale;
  const char* minusOne;
  const char* zero;
  const char* plusOne;
};

class ValueLabels : public MainWindow, public testing::WithParamInterface<LocaleCase> {
 protected:
  // The locale is set before the window is brought up, so that captions formatted during creation
  // already use it. TearDown goes the other way round and puts "C" back for the tests that follow.
  void SetUp() override {
    SetDefaultLocale(GetParam().locale);
    MainWindow::SetUp();
  }
  void TearDown() override {
    MainWindow::TearDown();
    SetDefaultLocale("C");
  }
};

TEST_P(ValueLabels, ReadTheLevelsAndEndFourPixelsLeftOfThePlot) {
  struct Case {
    const TLabel* label;
    const char* caption;
    int centre;
  };
  // The centres are the plot's top, 40, plus the distance down to the level: 80 for +1, 200 for 0
  // and 320 for -1. The right edge, 36, is the plot's left, 40, less 4, whatever width the caption
  // takes.
  const Case cases[] = {{Form1->Label1, GetParam().minusOne, 360},
                        {Form1->Label2, GetParam().zero, 240},
                        {Form1->Label3, GetParam().plusOne, 120}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.label->Caption(), c.caption);
    EXPECT_EQ(c.label->Left(), 36 - c.label->Width()) << c.caption;
    EXPECT_EQ(c.label->Top(), c.centre - c.label->Height() / 2) << c.caption;
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, ValueLabels,
                         testing::Values(LocaleCase{"en_US", "-1.0", "0.0", "+1.0"},
                                         LocaleCase{"de_DE", "-1,0", "0,0", "+1,0"}));

}  // namespace
