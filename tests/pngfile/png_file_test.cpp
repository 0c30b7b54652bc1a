/*
 * Tests WriteIndexedPng by writing into a scratch directory and reading the result back with
 * ReadIndexedPng. An empty string from the writer means success; otherwise it holds the message to
 * show. Both tests also list the directory afterwards, since a write may leave neither a temporary
 * file nor a damaged old one.
 */
#include "pngfile/png_file.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tests/pngfile/png_reader.h"

namespace {

namespace fs = std::filesystem;

class PngFileTest : public ::testing::Test {
 protected:
  std::vector<fs::path> Entries() const {
    // Only file names are kept, so the lists can be compared without the scratch path.
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(dir_)) entries.push_back(entry.path().filename());
    return entries;
  }

  TempDir temp_{"vorlund-png"};
  fs::path dir_ = temp_.path();
};

// Every entry a different colour, so a palette written out of order or short shows.
PngPalette Ramp() {
  PngPalette palette;
  // Red rises, green falls and blue wraps past 255: entry 37 has 37 * 7 = 259, stored as 3.
  for (int k = 0; k < 256; ++k)
    palette[k] = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(255 - k),
                  static_cast<std::uint8_t>(k * 7)};
  return palette;
}

TEST_F(PngFileTest, ImageReadsBackWithItsIndicesTopRowFirstAndAllPaletteEntries) {
  struct Case {
    int width;
    int height;
  };
  // The sizes run from a single pixel to an image whose values wrap: the last pixel of 600 x 400
  // holds 599 + 3 * 399 = 1796, stored as 4.
  for (const Case c : {Case{1, 1}, Case{3, 2}, Case{600, 400}}) {
    // Pixel (x, y) holds x + 3y, so swapped rows or columns change the picture.
    std::vector<std::vector<std::uint8_t>> rows(c.height, std::vector<std::uint8_t>(c.width));
    std::vector<const std::uint8_t*> rowPointers;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) rows[y][x] = static_cast<std::uint8_t>(x + 3 * y);
      // rows was given its full size beforehand, so these pointers stay valid.
      rowPointers.push_back(rows[y].data());
    }
    const std::string path = (dir_ / "out.png").string();
    // Stops the test on failure, as there would be no file worth reading back.
    ASSERT_EQ(WriteIndexedPng(path, c.width, c.height, rowPointers, Ramp()), "")
        << c.width << "x" << c.height;

    const IndexedPng image = ReadIndexedPng(path);
    ASSERT_EQ(image.error, "");
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.bitDepth, 8);
    EXPECT_EQ(image.colourType, PNG_COLOR_TYPE_PALETTE);
    // Asserted before the loop below indexes all 256 entries.
    ASSERT_EQ(image.palette.size(), 256u);
    for (int k = 0; k < 256; ++k) {
      const PngColour expected = Ramp()[k];
      EXPECT_EQ(image.palette[k], (std::array<std::uint8_t, 3>{expected.red, expected.green, expected.blue}))
          << k;
    }
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(image.pixels[static_cast<std::size_t>(y) * c.width + x], rows[y][x]) << x << ", " << y;
    EXPECT_EQ(Entries(), std::vector<fs::path>{"out.png"}) << "no temporary file is left beside it";
  }
}

TEST_F(PngFileTest, FailureNamesFileAndReasonAndLeavesNothingBehind) {
  std::ofstream(dir_ / "plain") << "a file, not a folder";
  fs::create_directory(dir_ / "taken.png");
  std::ofstream(dir_ / "kept.png") << "old contents";
  const std::uint8_t row[2] = {1, 2};
  const std::uint8_t* rows[] = {row};
  struct Case {
    std::string name;
    int width;
    int height;
    std::string reason;
  };
  // In order: the folder is absent, the folder is really a file, the target is a directory, the
  // width is zero, and the height disagrees with the number of rows. The reasons are the system's
  // own error texts.
  const Case cases[] = {
      {"missing/out.png", 2, 1, "No such file or directory"},
      {"plain/out.png", 2, 1, "Not a directory"},
      {"taken.png", 2, 1, "Is a directory"},
      {"kept.png", 0, 1, "Invalid argument"},
      {"kept.png", 2, 2, "Invalid argument"},  // two rows promised, one given
  };
  for (const Case& c : cases) {
    const std::string path = (dir_ / c.name).string();
    EXPECT_EQ(WriteIndexedPng(path, c.width, c.height, rows, Ramp()),
              "cannot write " + path + ": " + c.reason);
  }
  auto entries = Entries();
  // Directory iteration has no fixed order, so the names are sorted before comparing.
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<fs::path>{"kept.png", "plain", "taken.png"}));
  std::ifstream kept(dir_ / "kept.png");
  // Both refused writes to kept.png must leave the earlier file untouched.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old contents");
}

}  // namespace
