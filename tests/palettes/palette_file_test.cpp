/*
 * Checks ReadPaletteFile by writing small files into a temporary folder and reading them over a
 * palette of known colours. An accepted file gives an empty string and replaces the entries it
 * lists; a refused one gives the path, a colon and a reason, and leaves the palette as it was. The
 * builders produce well-formed and broken byte layouts. The palette is copied afresh for each
 * case, so none can pass on colours another one left.
 */
#include "palettes/palette_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::string;

Bytes Repeat(std::size_t count, char c) {
  return Bytes(count, c);
}

// Each cast keeps the lowest byte of the shifted value, so 3 becomes the bytes 03 00 00 00
// whatever the byte order of the machine.
std::string LittleEndian32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

// A RIFF palette: an odd-sized chunk before "data" checks the padding rule; colours as r, g, b, flags.
Bytes Riff(const std::vector<PaletteEntry>& colours, std::uint16_t counted) {
  // The count is passed apart from the colours, so that a test can write one that does not match
  // them.
  Bytes data = {0x00, 0x03, static_cast<char>(counted), static_cast<char>(counted >> 8)};
  for (const PaletteEntry& c : colours)
    data += {static_cast<char>(c.red), static_cast<char>(c.green), static_cast<char>(c.blue), 0};
  // The "note" chunk states 3 bytes, but a pad byte follows them; a reader that ignored it would
  // look for "data" one byte too early. The chunk takes 8 + 3 + 1 = 12 bytes, so the colour data
  // starts at byte 32 of the file.
  const Bytes body = "PAL " + Bytes("note") + LittleEndian32(3) + "abc" + '\0' + "data" +
                     LittleEndian32(static_cast<std::uint32_t>(data.size())) + data;
  return "RIFF" + LittleEndian32(static_cast<std::uint32_t>(body.size())) + body;
}

class PaletteFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Known colours to start from, so an entry that was not read shows.
    for (std::size_t k = 0; k < before_.size(); ++k)
      before_[k] = {static_cast<std::uint8_t>(k ^ 0xA5), static_cast<std::uint8_t>(k * 3),
                    static_cast<std::uint8_t>(255 - k), static_cast<std::uint8_t>(k * 5)};
  }

  std::string Write(const std::string& name, const Bytes& bytes) {
    const fs::path path = dir_ / name;
    // The temporary stream is closed at the end of the statement, so the file is complete on
    // return. A name used again overwrites the earlier file.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  TempDir temp_{"vorlund-palettes"};
  // Initialised from temp_, so it has to stay declared after it.
  fs::path dir_ = temp_.path();
  Palette before_{};
};

TEST_F(PaletteFileTest, EachFormatSetsTheEntriesItListsAndKeepsTheRest) {
  Bytes raw;
  // The cast wraps the values to a byte. 1024 bytes make 256 entries of four, and the bytes vary
  // enough to show a shifted or swapped one.
  for (int k = 0; k < 1024; ++k) raw += static_cast<char>(k * 11);
  Bytes rgb;
  for (int k = 0; k < 768; ++k) rgb += static_cast<char>(k * 13);
  struct Case {
    const char* format;
    Bytes bytes;
    std::vector<PaletteEntry> expected;  // entries from 0 up; the rest keep their colours
    bool halfEntry = false;              // a raw file ending inside the entry after the expected ones
  };
  const auto rawEntries = [](const Bytes& bytes, std::size_t count) {
    std::vector<PaletteEntry> entries(count);
    // Copies file bytes straight over the entries, which requires PaletteEntry to be four bytes in
    // file order without padding.
    std::memcpy(entries.data(), bytes.data(), count * sizeof(PaletteEntry));
    return entries;
  };
  std::vector<PaletteEntry> rgbEntries;
  for (std::size_t k = 0; k < 256; ++k)
    rgbEntries.push_back({static_cast<std::uint8_t>(rgb[3 * k]), static_cast<std::uint8_t>(rgb[3 * k + 1]),
                          static_cast<std::uint8_t>(rgb[3 * k + 2]), 0});
  const std::vector<PaletteEntry> three = {{1, 2, 3, 0}, {255, 0, 128, 0}, {0, 0, 0, 0}};
  // The cut raw file has 10 bytes: two entries, then 88 and 99 for the red and green of entry 2,
  // whose blue keeps its old value. The four-byte case has no zero byte to tell it from text, and
  // must still be read as raw.
  const Case cases[] = {
      {"raw, whole", raw, rawEntries(raw, 256)},
      {"raw, two entries and a half", raw.substr(0, 10), rawEntries(raw, 2), true},
      {"raw, bright colours of no zero byte", "\xFF\xFE\xFD\x01", rawEntries("\xFF\xFE\xFD\x01", 1)},
      {"768 bytes of RGB", rgb, rgbEntries},
      {"JASC-PAL, CRLF", "JASC-PAL\r\n0100\r\n3\r\n1 2 3\r\n255 0 128\r\n0 0 0\r\n", three},
      {"JASC-PAL, no final newline", "JASC-PAL\n0100\n3\n1 2 3\n255 0 128\n0 0 0", three},
      {"RIFF PAL", Riff(three, 3), three},
      {"GIMP",
       "GIMP Palette\nName: test\nColumns: 4\n# a comment\n  1   2   3\tfirst\n255 0 128\n\n0 0 0 last\n",
       three},
  };
  for (const Case& c : cases) {
    Palette palette = before_;
    // The name is the same for each case, so the format has to be told from the contents and not
    // from the extension.
    const std::string path = Write("case.pal", c.bytes);
    ASSERT_EQ(ReadPaletteFile(path, palette), "") << c.format;
    for (std::size_t k = 0; k < 256; ++k) {
      const PaletteEntry& expected = k < c.expected.size() ? c.expected[k] : before_[k];
      // The half-read entry of a short raw file takes the bytes that are there.
      if (c.halfEntry && k == c.expected.size()) {
        EXPECT_EQ(palette[k].red, static_cast<std::uint8_t>(c.bytes[4 * k])) << c.format;
        EXPECT_EQ(palette[k].green, static_cast<std::uint8_t>(c.bytes[4 * k + 1])) << c.format;
        EXPECT_EQ(palette[k].blue, before_[k].blue) << c.format;
        continue;
      }
      EXPECT_EQ(palette[k], expected) << c.format << ": entry " << k;
    }
  }
}

TEST_F(PaletteFileTest, RefusalNamesFileAndReasonAndChangesNothing) {
  const std::string kText =
      "text, not a palette: a text palette starts with \"JASC-PAL\" or \"GIMP Palette\"";
  const std::string fifo = (dir_ / "fifo.pal").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder.pal");
  // The type must be checked on the link's target; the link itself would not show the pipe behind
  // it.
  fs::create_symlink(fifo, dir_ / "to-fifo.pal");
  struct Case {
    std::string path;
    std::string reason;
  };
  // Several cases sit just past a limit: 1025 bytes against 1024 raw, counts of 0 and 257 against
  // 1 to 256, and 256 against a largest value of 255. The 767 letters and a newline make exactly
  // 768 bytes, the size of an RGB file, but are refused as text. The cut RIFF file keeps 38 of its
  // 40 bytes, so its data chunk states 8 bytes and has 6.
  const Case cases[] = {
      {(dir_ / "missing.pal").string(), "No such file or directory"},
      {fifo, "not a regular file"},
      {(dir_ / "to-fifo.pal").string(), "not a regular file"},
      {(dir_ / "folder.pal").string(), "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {Write("empty.pal", ""), "the file is empty"},
      {Write("big.pal", Repeat(1025, '\x01')),
       "not a palette: neither JASC-PAL, RIFF PAL, GIMP, 768 bytes of RGB nor at most 1024 raw bytes"},
      {Write("big.txt", Repeat(1025, 'x')), kText},
      {Write("gimp-lower.gpl", "GIMP palette\n0 0 0\n"), kText},
      {Write("rgb.txt", Repeat(767, 'x') + "\n"), kText},
      {Write("notes.txt", "colours: r\xC3\xA9glage 255 0 0\r\n\tend"), kText},
      {Write("huge.pal", Repeat(70000, 'x')), "larger than 65536 bytes"},
      {Write("jasc-version.pal", "JASC-PAL\n0200\n1\n1 2 3\n"),
       "not a JASC-PAL file (expected \"JASC-PAL\" and \"0100\")"},
      {Write("jasc-zero.pal", "JASC-PAL\n0100\n0\n"), "JASC-PAL colour count \"0\" is not 1 to 256"},
      {Write("jasc-many.pal", "JASC-PAL\n0100\n257\n"), "JASC-PAL colour count \"257\" is not 1 to 256"},
      {Write("jasc-word.pal", "JASC-PAL\n0100\nten\n"), "JASC-PAL colour count \"ten\" is not 1 to 256"},
      {Write("jasc-short.pal", "JASC-PAL\n0100\n2\n1 2 3\n"), "JASC-PAL file ends before its 2 colours"},
      {Write("jasc-256.pal", "JASC-PAL\n0100\n1\n1 256 3\n"),
       "JASC-PAL line 4 is not \"red green blue\" in 0..255"},
      {Write("jasc-extra.pal", "JASC-PAL\n0100\n1\n1 2 3 4\n"),
       "JASC-PAL line 4 is not \"red green blue\" in 0..255"},
      {Write("jasc-minus.pal", "JASC-PAL\n0100\n1\n1 -2 3\n"),
       "JASC-PAL line 4 is not \"red green blue\" in 0..255"},
      {Write("riff-wave.pal", "RIFF" + LittleEndian32(4) + "WAVE"),
       "RIFF file is not a palette (no \"PAL \")"},
      {Write("riff-nodata.pal", "RIFF" + LittleEndian32(4) + "PAL "), "RIFF palette has no \"data\" chunk"},
      {Write("riff-cut.pal", Riff({{1, 2, 3, 0}}, 1).substr(0, 38)), "RIFF chunk \"data\" runs past the end"},
      {Write("riff-count.pal", Riff({{1, 2, 3, 0}}, 2)),
       "RIFF palette data chunk holds fewer colours than it counts"},
      {Write("riff-zero.pal", Riff({}, 0)), "RIFF palette colour count is not 1 to 256"},
      {Write("gimp-empty.pal", "GIMP Palette\nName: none\n"), "GIMP palette lists no colours"},
      {Write("gimp-bad.pal", "GIMP Palette\n1 2\n"), "GIMP palette line 2 is not \"red green blue [name]\""},
      {Write(
           "gimp-many.pal", "GIMP Palette\n" +
                                [] {
                                  std::string lines;
                                  // One colour more than a palette holds.
                                  for (int k = 0; k < 257; ++k) lines += "1 2 3\n";
                                  return lines;
                                }()),
       "GIMP palette has more than 256 colours"},
  };
  for (const Case& c : cases) {
    Palette palette = before_;
    // The whole message is compared, so the path must appear just as it was passed in, for a link
    // too.
    EXPECT_EQ(ReadPaletteFile(c.path, palette), c.path + ": " + c.reason);
    // Some files hold good colours before the fault, such as the JASC-PAL file that counts 2 and
    // lists 1; those must not reach the palette.
    EXPECT_TRUE(palette == before_) << c.path;
  }
}

TEST_F(PaletteFileTest, NamesAreBytesAndSymlinksAreFollowed) {
  // The reader must pass the bytes of a name on unchanged; a conversion through Unicode text would
  // lose them and miss the file.
  const std::string name = "pal\xff\xfe.pal";  // not UTF-8
  const std::string path = Write(name, "\x01\x02\x03\x04");
  fs::create_symlink(path, dir_ / "link.pal");
  for (const std::string& p : {path, (dir_ / "link.pal").string()}) {
    Palette palette = before_;
    ASSERT_EQ(ReadPaletteFile(p, palette), "");
    // The fourth byte of a raw entry is taken from the file as well, not set to 0.
    EXPECT_EQ(palette[0], (PaletteEntry{1, 2, 3, 4})) << p;
    EXPECT_EQ(palette[1], before_[1]) << p;
  }
}

}  // namespace
