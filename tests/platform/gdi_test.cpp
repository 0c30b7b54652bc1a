#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "platform/private/gdi_objects.h"

namespace {

TEST(GdiRecords, LayoutsMatchTheGdiByteOffsets) {
  EXPECT_EQ(offsetof(LOGPALETTE, palNumEntries), 2u);
  EXPECT_EQ(offsetof(LOGPALETTE, palPalEntry), 4u);
  EXPECT_EQ(offsetof(PALETTEENTRY, peFlags), 3u);
  EXPECT_EQ(offsetof(LOGFONTA, lfWeight), 16u);
  EXPECT_EQ(offsetof(LOGFONTA, lfItalic), 20u);
  EXPECT_EQ(offsetof(LOGFONTA, lfOutPrecision), 24u);
  EXPECT_EQ(offsetof(LOGFONTA, lfPitchAndFamily), 27u);
  EXPECT_EQ(offsetof(LOGFONTA, lfFaceName), 28u);
}

TEST(GdiPalettes, CreatePaletteCopiesTheEntriesAndDeleteReleasesIt) {
  const int before = LivePaletteCount();
  LOGPALETTE block{};
  block.palVersion = 0x300;
  block.palNumEntries = 256;
  for (int i = 0; i < 256; ++i) block.palPalEntry[i] = {std::uint8_t(i), std::uint8_t(255 - i), 7, 0};
  HPALETTE palette = CreatePalette(&block);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(LivePaletteCount(), before + 1);

  block.palPalEntry[5].peRed = 99;  // the palette keeps its own copy
  EXPECT_EQ(palette->count, 256);
  EXPECT_EQ(palette->entries[5].peRed, 5);
  // Entry 5 was filled with green 255 - 5 = 250.
  EXPECT_EQ(palette->entries[5].peGreen, 250);
  EXPECT_EQ(palette->entries[255].peBlue, 7);

  EXPECT_TRUE(DeleteObject(palette));
  // A deleted handle is refused: the second call returns false and the count falls by one, not
  // two.
  EXPECT_FALSE(DeleteObject(palette));
  EXPECT_EQ(LivePaletteCount(), before);
}

TEST(GdiPalettes, RecordsTheGdiRefusesGiveNoPalette) {
  LOGPALETTE block{};
  block.palVersion = 0x200;
  block.palNumEntries = 16;
  EXPECT_EQ(CreatePalette(&block), nullptr);
  block.palVersion = 0x300;
  // One more than the 256 entries accepted above; the version is valid again, so only the count
  // can cause the refusal.
  block.palNumEntries = 257;
  EXPECT_EQ(CreatePalette(&block), nullptr);
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
}

TEST(GdiFonts, GetObjectReturnsTheRecordTheFontWasMadeFrom) {
  const int before = LiveFontCount();
  LOGFONTA record{};
  record.lfHeight = -12;
  record.lfEscapement = 900;
  record.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  std::strcpy(record.lfFaceName, "Courier New");
  HFONT font = CreateFontIndirectA(&record);
  EXPECT_EQ(LiveFontCount(), before + 1);

  LOGFONTA read{};
  // Five 4-byte fields, eight single bytes and a 32-byte face name: 20 + 8 + 32 = 60, with no
  // padding to upset the memcmp.
  EXPECT_EQ(GetObjectA(font, sizeof read, &read), 60);
  EXPECT_EQ(std::memcmp(&read, &record, sizeof read), 0);

  // A short buffer gets only what fits.
  std::int32_t height = 0;
  // lfHeight is the first field, so four bytes hold exactly the height.
  EXPECT_EQ(GetObjectA(font, sizeof height, &height), 4);
  EXPECT_EQ(height, -12);

  EXPECT_TRUE(DeleteObject(font));
  EXPECT_EQ(GetObjectA(font, sizeof read, &read), 0);
  EXPECT_FALSE(DeleteObject(font));
  EXPECT_EQ(LiveFontCount(), before);
}

TEST(GdiFonts, AFaceNameWithoutTerminatorIsCut) {
  LOGFONTA record{};
  std::memset(record.lfFaceName, 'A', sizeof record.lfFaceName);
  HFONT font = CreateFontIndirectA(&record);
  LOGFONTA read{};
  GetObjectA(font, sizeof read, &read);
  // The field has 32 bytes, all filled with 'A'; the last one gives way to the terminator.
  EXPECT_EQ(std::strlen(read.lfFaceName), 31u);
  DeleteObject(font);
}

}  // namespace
