/*
 * Checks how TFont keeps its properties and its GDI font handle in step. Handle() makes a handle
 * when there is none, and a change of height drops it. SetHandle goes the other way, taking the
 * handle over and reading the properties from it. LiveFontCount shows when handles are made and
 * released.
 */
#include "platform/font.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

LOGFONTA RecordBehind(const TFont& font) {
  LOGFONTA record{};
  GetObjectA(font.Handle(), sizeof record, &record);
  return record;
}

TEST(Font, HandleDescribesTheProperties) {
  TFont font;
  font.SetName("Courier New");
  font.SetHeight(-12);
  font.SetCharset(ANSI_CHARSET);
  font.SetStyle(fsBold | fsItalic);
  const LOGFONTA record = RecordBehind(font);
  EXPECT_STREQ(record.lfFaceName, "Courier New");
  EXPECT_EQ(record.lfHeight, -12);
  EXPECT_EQ(record.lfCharSet, ANSI_CHARSET);
  EXPECT_EQ(record.lfWeight, FW_BOLD);
  EXPECT_EQ(record.lfItalic, 1);
  EXPECT_EQ(record.lfEscapement, 0);
  // With no change in between, the same handle comes back.
  EXPECT_EQ(font.Handle(), font.Handle());
}

TEST(Font, SetHandleTakesItOverAndTakesItsProperties) {
  const int before = LiveFontCount();
  {
    TFont font;
    // Asking for the handle makes one, so that SetHandle has an old one to release.
    HFONT first = font.Handle();
    LOGFONTA record{};
    record.lfHeight = -20;
    record.lfEscapement = 450;
    record.lfWeight = FW_BOLD;
    std::strcpy(record.lfFaceName, "Liberation Serif");
    HFONT second = CreateFontIndirectA(&record);

    font.SetHandle(second);
    EXPECT_EQ(font.Handle(), second);
    EXPECT_FALSE(DeleteObject(first)) << "the old handle is released by the font";
    EXPECT_EQ(font.Name(), "Liberation Serif");
    EXPECT_EQ(font.Height(), -20);
    EXPECT_EQ(font.Style(), fsBold);
    EXPECT_EQ(RecordBehind(font).lfEscapement, 450);
    EXPECT_EQ(LiveFontCount(), before + 1);
  }
  EXPECT_EQ(LiveFontCount(), before);
}

TEST(Font, APropertyChangeDropsTheHandleAndItsEscapement) {
  TFont font;
  LOGFONTA record = RecordBehind(font);
  record.lfEscapement = 900;
  font.SetHandle(CreateFontIndirectA(&record));
  const int live = LiveFontCount();
  // The count falls by one because the new handle is not made until RecordBehind asks for it. That
  // one is built from the properties, which do not hold an escapement.
  font.SetHeight(-30);
  EXPECT_EQ(LiveFontCount(), live - 1);
  EXPECT_EQ(RecordBehind(font).lfEscapement, 0);
  EXPECT_EQ(RecordBehind(font).lfHeight, -30);
}

TEST(Font, ColourIsNotPartOfTheHandle) {
  TFont font;
  HFONT handle = font.Handle();
  font.SetColor(0x0000FF);
  EXPECT_EQ(font.Handle(), handle);
}

TEST(Font, ChangesAreReported) {
  TFont font;
  int changes = 0;
  font.SetOnChange([&] { ++changes; });
  font.SetName("Courier New");
  // Setting the same name again is not reported, so three calls give two changes.
  font.SetName("Courier New");
  font.SetColor(0x123456);
  EXPECT_EQ(changes, 2);
}

}  // namespace
