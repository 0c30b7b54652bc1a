#include "app/run_text.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>
#include <string>

#include "app/channel.h"
#include "app/main_form.h"
#include "platform/application.h"
#include "platform/private/widget_of.h"
#include "tests/app/program_window.h"
#include "tests/platform/support/ui_driver.h"

namespace {

// The run tables' compact rows ('-' for -1) as a screen reader gets them: values apart, -1 spelled out.
std::string Spoken(const std::string& caption, const std::string& row) {
  std::string text = caption;
  for (const char c : row) text += c == '-' ? " -1" : std::string(" ") + c;
  return text;
}

struct RunRows {
  std::string raw, precoded, nrzi, sampled;

  std::string Description() const {
    return Spoken("Raw Data:", raw) + "\n" + Spoken("Precoder:", precoded) + "\n" +
           Spoken("NRZI Encoder:", nrzi) + "\n" + Spoken("Sampled Data:", sampled);
  }
};

const RunRows kFirstRun = {
    "0000111000011000111110101011011110011101", "0000110101001010011000100011100111100100",
    "0000101111101111010100110010010100010110", "000011-0000-1000-11--010-0110--1100--10-"};
const RunRows kSecondRun = {
    "0000100111010001001110100110111101100000", "0000101100010100001101111000110001111111",
    "0000111010011110001011000100101001000000", "00001001--01000-0011-0100--011--01100000"};

// What assistive technology reads as the window's description.
std::string WindowDescription() {
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(WidgetOf(*Form1));
  return window ? window->text(QAccessible::Description).toStdString() : "(not accessible)";
}

using RunText = ProgramWindow;

TEST_F(RunText, WindowDescribesTheRowsOfTheLastRun) {
  EXPECT_EQ(WindowDescription(), "") << "no rows before the first run";
  ClickWithMouse(*Form1->Button1);
  EXPECT_EQ(WindowDescription(), kFirstRun.Description());
  ClickWithMouse(*Form1->Button1);
  EXPECT_EQ(WindowDescription(), kSecondRun.Description());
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
  const RunRows widest = {ones, ones, ones, std::string(kBits, '-')};
  EXPECT_EQ(RunRowsText(), widest.Description());
}

}  // namespace
