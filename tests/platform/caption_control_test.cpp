/*
 * Runs the same caption and font tests on TLabel and TButton. Captions hold Windows-1252 text in
 * which & marks the accelerator and && stands for one &. Each test writes a caption, reads it back
 * unchanged, and compares the accessible name with the plain text. The ExpectShows overload for
 * the control's type then checks what is particular to it.
 */
#include "platform/caption_control.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <algorithm>
#include <string>

#include "platform/button.h"
#include "platform/label.h"
#include "platform/private/widget_of.h"
#include "tests/platform/support/ui_driver.h"

namespace {

struct Case {
  const char* caption;  // Windows-1252, as a form description holds it
  const char* shown;    // UTF-8
  char mnemonic;
};

// In "a&&&b" the first two marks give one & and the third makes b the accelerator, expected in
// upper case. A mark at the end is dropped, and 0 means no accelerator.
const Case kCaptions[] = {
    {"&Click to Run", "Click to Run", 'C'},
    {"Save && &Quit", "Save & Quit", 'Q'},
    {"&&", "&", 0},
    {"Trailing&", "Trailing", 0},
    {"a&&&b", "a&b", 'B'},
    {"Caf\xE9 &Bar", "Caf\xC3\xA9 Bar", 'B'},
    {"Plain", "Plain", 0},
    {"", "", 0},
};

// Beyond the name read out, each kind shows the marks its own way.
void ExpectShows(const TLabel& label, const Case& c) {
  // A label holds the plain text and is exactly as wide as that text in its font.
  const auto* widget = static_cast<const QLabel*>(WidgetOf(label));
  const QString shown = QString::fromUtf8(c.shown);
  EXPECT_EQ(widget->text(), shown) << c.caption;
  EXPECT_EQ(label.Width(), QFontMetrics(widget->font()).horizontalAdvance(shown)) << c.caption;
}

void ExpectShows(const TButton& button, const Case& c) {
  EXPECT_EQ(Mnemonic(button), c.mnemonic) << c.caption;
}

// One pixel of exactly this colour is enough; blended edge pixels do not count.
bool Shows(const TScreenImage& image, std::uint32_t rgb) {
  return std::find(image.Rgb.begin(), image.Rgb.end(), rgb) != image.Rgb.end();
}

template <class T>
class CaptionControl : public testing::Test {
 protected:
  CaptionControl() { control.SetBounds(0, 0, 160, 40); }

  T control{nullptr};
};

using CaptionControls = testing::Types<TLabel, TButton>;
TYPED_TEST_SUITE(CaptionControl, CaptionControls);

TYPED_TEST(CaptionControl, CaptionReadsBackAsWrittenAndIsReadOutAsShown) {
  for (const Case& c : kCaptions) {
    this->control.SetCaption(c.caption);
    EXPECT_EQ(this->control.Caption(), c.caption);
    EXPECT_EQ(AccessibleName(this->control), c.shown) << c.caption;
    ExpectShows(this->control, c);
  }
}

TYPED_TEST(CaptionControl, FontChangeReachesTheWidgetAndKeepsTheCaption) {
  constexpr std::uint32_t kRed = 0xFF0000;
  this->control.SetCaption("&HH");
  // Shows that red is absent beforehand, so finding it later proves the font change arrived.
  EXPECT_FALSE(Shows(Grab(this->control), kRed));

  TFont& font = *this->control.Font();
  font.SetName("Courier New");
  font.SetHeight(-20);
  font.SetStyle(fsBold);
  font.SetColor(0x0000FF);  // red, as Windows orders the bytes
  const QFont& shownFont = WidgetOf(this->control)->font();
  // QFontInfo tells which family is really used, not the one asked for. The negative height -20
  // gives 20 pixels.
  EXPECT_EQ(QFontInfo(shownFont).family(), "Liberation Mono");
  EXPECT_EQ(shownFont.pixelSize(), 20);
  EXPECT_EQ(shownFont.weight(), QFont::Bold);
  EXPECT_TRUE(Shows(Grab(this->control), kRed)) << "the text is drawn in the font's colour";
  EXPECT_EQ(this->control.Caption(), "&HH");
  EXPECT_EQ(AccessibleName(this->control), "HH");
  ExpectShows(this->control, Case{"&HH", "HH", 'H'});
}

}  // namespace
