/*
 * Runs TXImage3::LoadPalette against a scripted open dialog and checks the colours, the remembered
 * file name and the dialog's own fields afterwards. The fixture's hook records each request and
 * answers it from a queue, where an empty queue means Cancel. PalData starts from a known pattern,
 * so a test can work out the expected 1024 bytes by laying the file's bytes over that pattern. The
 * hook and ForceCurrentDirectory are shared by the whole process, so the fixture puts both back
 * after each test. Two parameterized suites reuse the fixture, one for file contents and one for
 * paths that are not regular files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "imagectl/ximage3.h"
#include "platform/dialog_settings.h"
#include "platform/open_dialog.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using TPalBytes = std::array<std::uint8_t, 1024>;

// Counts the components it owned that were destroyed. LoadPalette's dialog is the only one it ever
// gets, so one per call shows the dialog was the image's and did not outlive the call. (The dialog is
// only a TComponent by the time its owner hears of it, so its class cannot be checked.)
class TWatchedImage : public TXImage3 {
 public:
  TWatchedImage() : TXImage3(nullptr) {}
  int ComponentsReleased = 0;

 protected:
  // The arguments are ignored, so every notification adds one, and the call is not passed on to
  // the base class.
  void Notification(TComponent*) override { ++ComponentsReleased; }
};

// Copies the 256 four-byte entries as raw memory (red, green, blue, spare), so the result compares
// directly with the bytes of a file.
TPalBytes BytesOf(const TXImage3& image) {
  TPalBytes bytes;
  std::memcpy(bytes.data(), image.PalData, bytes.size());
  return bytes;
}

class LoadPaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forced_ = ForceCurrentDirectory;
    // The lambda captures this, so the hook must not outlive the fixture; TearDown replaces it
    // with an empty one.
    TOpenDialog::SetHook([this](const TOpenDialogRequest& request) {
      requests_.push_back(request);
      // The answer is copied out before the queue is shortened, because erase destroys the front
      // element.
      const std::optional<std::string> answer = answers_.empty() ? std::nullopt : answers_.front();
      if (!answers_.empty()) answers_.erase(answers_.begin());
      return answer;
    });
    // Known colours to start from, so a byte that was not read shows.
    for (std::size_t k = 0; k < before_.size(); ++k) before_[k] = static_cast<std::uint8_t>(0xA5 ^ (k * 7));
    // Byte 0 is 0xA5 and byte 1 is 0xA5 ^ 7 = 0xA2. Since 7 is odd, the values repeat only after
    // 256 bytes, so a read that lands a few bytes off also shows.
    std::memcpy(image_.PalData, before_.data(), before_.size());
  }

  void TearDown() override {
    TOpenDialog::SetHook({});
    ForceCurrentDirectory = forced_;
  }

  // The stream is a temporary that closes at the end of its statement, so the bytes are in the
  // file before the path is returned. An empty vector still creates the file.
  std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  // The next dialog confirms name.
  void LoadConfirming(const std::string& name) {
    // The hook takes answers from the front, so name is the next answer only while the queue is
    // empty.
    answers_.push_back(name);
    image_.LoadPalette();
  }

  // Must stay above dir_, which is initialised from it: members are constructed in the order they
  // are declared.
  TempDir temp_{"vorlund-pal"};
  fs::path dir_ = temp_.path();
  bool forced_ = false;
  TWatchedImage image_;
  TPalBytes before_{};
  std::vector<TOpenDialogRequest> requests_;
  std::vector<std::optional<std::string>> answers_;
};

TEST_F(LoadPaletteTest, OffersDefaultNameFirstThenTheLastChoiceWithItsDirectory) {
  ForceCurrentDirectory = true;
  const std::string chosen = WriteFile("mine.pal", std::vector<std::uint8_t>(1024, 3));

  LoadConfirming(chosen);
  // The queue is empty again after the first call, so the hook returns nullopt here.
  image_.LoadPalette();  // cancelled

  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_EQ(requests_[0].Title, "Open Palette File");
  EXPECT_EQ(requests_[0].Filter, "Palette files (*.pal)|*.PAL");
  EXPECT_EQ(requests_[0].FileName, "color1.pal");
  EXPECT_EQ(fs::path(requests_[0].StartDirectory), fs::current_path());
  EXPECT_EQ(requests_[1].Title, "Open Palette File");
  EXPECT_EQ(requests_[1].Filter, "Palette files (*.pal)|*.PAL");
  EXPECT_EQ(requests_[1].FileName, chosen);
  EXPECT_EQ(fs::path(requests_[1].StartDirectory), dir_);
  EXPECT_EQ(image_.PalFile, chosen);
  // One dialog for each call, the cancelled one included.
  EXPECT_EQ(image_.ComponentsReleased, 2);
}

TEST_F(LoadPaletteTest, CancelKeepsNameAndColours) {
  image_.PalFile = "/nowhere/earlier.pal";
  image_.LoadPalette();

  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].FileName, "/nowhere/earlier.pal");
  EXPECT_EQ(image_.PalFile, "/nowhere/earlier.pal");
  EXPECT_EQ(BytesOf(image_), before_);
  EXPECT_EQ(image_.ComponentsReleased, 1);
}

TEST_F(LoadPaletteTest, RampFileGivesColoursThatAssignPaletteUses) {
  std::vector<std::uint8_t> ramp;
  // Entry 7, for example, is the bytes 7, 248, 0, 0 at offsets 28 to 31.
  for (int i = 0; i < 256; ++i) ramp.insert(ramp.end(), {std::uint8_t(i), std::uint8_t(255 - i), 0, 0});
  // A spare byte that is not zero beforehand shows that the file's fourth byte is loaded too.
  image_.PalData[7].Spare = 99;
  LoadConfirming(WriteFile("ramp.pal", ramp));
  // Must follow the load, because it fills LogPal[1] from what PalData holds at the time of the
  // call.
  image_.AssignPalette(1);

  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    const TPalEntry& colour = image_.PalData[i];
    EXPECT_EQ(colour.Red, i);
    EXPECT_EQ(colour.Green, 255 - i);
    EXPECT_EQ(colour.Blue, 0);
    EXPECT_EQ(colour.Spare, 0);
    const PALETTEENTRY& entry = image_.LogPal[1]->palPalEntry[i];
    EXPECT_EQ(entry.peRed, i);
    EXPECT_EQ(entry.peGreen, 255 - i);
    EXPECT_EQ(entry.peBlue, 0);
    EXPECT_EQ(entry.peFlags, 0);
  }
}

// The file system's name is bytes; one that is not valid UTF-8 must reach it unchanged.
TEST_F(LoadPaletteTest, NameThatIsNotUtf8ReachesTheFileAsItsBytes) {
  std::vector<std::uint8_t> colours(1024);
  for (std::size_t k = 0; k < colours.size(); ++k) colours[k] = static_cast<std::uint8_t>(k * 13);
  // The bytes 0xFF and 0xFE occur in no UTF-8 text. The escape \x80 ends at the dot, which is not
  // a hex digit.
  const std::string path = WriteFile("colours-\xff\xfe\x80.pal", colours);
  // Stops here if the file system did not keep the name, so that a later mismatch points at
  // LoadPalette.
  ASSERT_TRUE(fs::exists(path));

  LoadConfirming(path);

  EXPECT_EQ(image_.PalFile, path);
  TPalBytes expected;
  std::copy(colours.begin(), colours.end(), expected.begin());
  EXPECT_EQ(BytesOf(image_), expected);
}

// Make is a plain function pointer, so the lambdas given for it cannot capture. It returns an
// empty path when the file could not be created, and the test stops on that.
struct SpecialFileCase {
  const char* Sentence;
  std::string (*Make)(const fs::path& dir);
};

void PrintTo(const SpecialFileCase& c, std::ostream* out) {
  *out << c.Sentence;
}

class LoadPaletteSpecialFileTest : public LoadPaletteTest,
                                   public ::testing::WithParamInterface<SpecialFileCase> {};

// Anything but a regular file counts as a file that cannot be opened: the name is taken, no colour changes,
// and the call returns at once (a FIFO with no writer must not hold it).
TEST_P(LoadPaletteSpecialFileTest, ReadsAsAFileThatCannotBeOpened) {
  const std::string path = GetParam().Make(dir_);
  ASSERT_FALSE(path.empty());
  answers_.push_back(path);
  // The load runs on a second thread so that this one can time it. launch::async is needed: a
  // deferred task would not start during wait_for, which would then never report ready.
  auto loading = std::async(std::launch::async, [this] { image_.LoadPalette(); });
  if (loading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    // Let a reader stuck in open() go, so the test ends instead of hanging.
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    // Opening the write end releases a reader waiting in open(), and closing it gives that reader
    // end of file instead of a wait for data.
    if (writer >= 0) ::close(writer);
    // The other thread still uses image_, so it has to finish before the fixture goes away.
    loading.wait();
    FAIL() << "LoadPalette did not return within 20 s";
  }
  EXPECT_EQ(image_.PalFile, path);
  // Reading /dev/zero would have turned the pattern into zeros.
  EXPECT_EQ(BytesOf(image_), before_);
}

INSTANTIATE_TEST_SUITE_P(
    Special, LoadPaletteSpecialFileTest,
    ::testing::Values(SpecialFileCase{"a FIFO with no writer",
                                      [](const fs::path& dir) {
                                        const fs::path fifo = dir / "fifo.pal";
                                        return ::mkfifo(fifo.c_str(), 0600) == 0 ? fifo.string() : "";
                                      }},
                      SpecialFileCase{"a device that never runs dry",
                                      [](const fs::path&) { return std::string("/dev/zero"); }},
                      SpecialFileCase{"a directory",
                                      [](const fs::path& dir) {
                                        const fs::path folder = dir / "folder.pal";
                                        // create_directory returns true only when it made the
                                        // directory, so one that already existed also counts as a
                                        // failure.
                                        return fs::create_directory(folder) ? folder.string() : "";
                                      }}),
    [](const ::testing::TestParamInfo<SpecialFileCase>& info) {
      // Test names may hold only letters, digits and underscores, so the rest is dropped: "a
      // directory" becomes "adirectory". Sentences must still differ after that.
      std::string name;
      for (const char* p = info.param.Sentence; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

// File bytes by position, for the table below.
std::vector<std::uint8_t> Counting(std::size_t size) {
  // Byte 0 is 255, byte 250 is 5 and byte 251 is 255 again. A period of 251 does not divide 1024,
  // so byte 1024 is 235, and data taken from the wrong block differs.
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<std::uint8_t>(255 - k % 251);
  return bytes;
}

// A text-mode read may stop at 0x1A or fold 0x0D 0x0A into one byte, so the colours come out right
// only if the file is read as binary. The cycle of five drifts against the four-byte entries,
// which puts each value in each component.
std::vector<std::uint8_t> TextControlBytes() {
  constexpr std::uint8_t kCycle[] = {0x1A, 0x0D, 0x0A, 0x0A, 0x0D};
  std::vector<std::uint8_t> bytes(1024);
  for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = kCycle[k % std::size(kCycle)];
  return bytes;
}

struct FileCase {
  const char* Sentence;
  std::optional<std::vector<std::uint8_t>> Contents;  // nullopt: no such file
};

void PrintTo(const FileCase& c, std::ostream* out) {
  *out << c.Sentence;
}

class LoadPaletteFileTest : public LoadPaletteTest, public ::testing::WithParamInterface<FileCase> {};

// The file's first bytes replace as many bytes of PalData; every byte past the file's end stays.
TEST_P(LoadPaletteFileTest, ReadsTheFirstBytesAndKeepsTheRest) {
  const FileCase& c = GetParam();
  const std::string path =
      c.Contents ? WriteFile("colours.pal", *c.Contents) : (dir_ / "missing.pal").string();
  LoadConfirming(path);

  const std::vector<std::uint8_t> contents = c.Contents.value_or(std::vector<std::uint8_t>{});
  TPalBytes expected = before_;
  // The smaller size limits the copy: 10 bytes leave offsets 10 to 1023 as they were, and 1500
  // bytes are cut at 1024.
  std::copy_n(contents.begin(), std::min(contents.size(), expected.size()), expected.begin());
  EXPECT_EQ(BytesOf(image_), expected);
  // The name is taken even when the file is missing.
  EXPECT_EQ(image_.PalFile, path);
  EXPECT_EQ(image_.ComponentsReleased, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadPaletteFileTest,
    ::testing::Values(FileCase{"a whole file replaces every byte", Counting(1024)},
                      FileCase{"end-of-file and line-end bytes are read as they stand", TextControlBytes()},
                      FileCase{"an empty file changes nothing", std::vector<std::uint8_t>{}},
                      FileCase{"a missing file changes nothing", std::nullopt},
                      FileCase{"10 bytes: entries 0 and 1, red and green of entry 2", Counting(10)},
                      FileCase{"of a longer file only the first 1024 bytes count", Counting(1500)}),
    [](const ::testing::TestParamInfo<FileCase>& info) {
      std::string name;
      for (const char* p = info.param.Sentence; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

}  // namespace
