#include "app/run_text.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>
#include <string>

#include "app/channel.h"
#include "app/main_form.h"
#include "platform/application.h"
#include "platform/private/widget_of.h"
#include "tests/app/first_runs.h"
#include "tests/app/program_window.h"
#include "tests/platform/support/ui_driver.h"

namespace {

// The run tables' compact rows ('-' for -1) as a screen reader gets them: values apart, -1 spelled out.
std::string Spoken(const std::string& caption, const std::string& row) {
  std::string text = caption;
  for (const char c : row) text += c == '-' ? " -1" : std::string(" ") + c;
  return text;
}

std::string Description(const RunRows& run) {
  return Spoken("Raw Data:", run.raw) + "\n" + Spoken("Precoder:", run.precoded) + "\n" +
         Spoken("NRZI Encoder:", run.nrzi) + "\n" + Spoken("Sampled Data:", run.sampled);
}

// What assistive technology reads as the window's description.
std::string WindowDescription() {
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(WidgetOf(*Form1));
  return window ? window->text(QAccessible::Description).toStdString() : "(not accessible)";
}

using RunText = ProgramWindow;

TEST_F(RunText, WindowDescribesTheRowsOfTheLastRun) {
  EXPECT_EQ(WindowDescription(), "") << "no rows before the first run";
  ClickWithMouse(*Form1->Button1);
  EXPECT_EQ(WindowDescription(), Description(kFirstRun));
  ClickWithMouse(*Form1->Button1);
  EXPECT_EQ(WindowDescription(), Description(kSecondRun));
}

TEST(RunRowsText, SpellsOutEveryValueOfTheWidestRows) {
  // All -1 in the sampled row is the longest text the rows can make.
  for (int i = 0; i < kBits; ++i) {
    RawData[i] = 1;
    Precoded[i] = 1;
    Nrzi[i] = 1;
    Sampled[i] = -1;
  }
  const std::string ones(kBits, '1');
  const std::string minusOnes(kBits, '-');
  const RunRows widest = {ones.c_str(), ones.c_str(), ones.c_str(), minusOnes.c_str()};
  EXPECT_EQ(RunRowsText(), Description(widest));
}

}  // namespace
