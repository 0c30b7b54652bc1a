#include "pngfile/whole_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class WholeFileTest : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(dir_ / "target") << "before"; }

  std::string Target() const { return (dir_ / "target").string(); }
  std::string Contents() const {
    std::ifstream in(dir_ / "target");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  int EntryCount() const {
    return static_cast<int>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  TempDir temp_{"vorlund-whole"};
  fs::path dir_ = temp_.path();
};

TEST_F(WholeFileTest, TargetChangesOnlyAtCommit) {
  WholeFile file(Target());
  ASSERT_TRUE(file.ok()) << file.Error();
  ASSERT_TRUE(file.Write("after", 5));
  EXPECT_EQ(Contents(), "before");
  EXPECT_EQ(EntryCount(), 2) << "the temporary file sits beside the target";
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_EQ(Contents(), "after");
  EXPECT_EQ(EntryCount(), 1);
}

TEST_F(WholeFileTest, DroppedOrFailedFileLeavesTargetAndNoTemporary) {
  {
    WholeFile dropped(Target());
    ASSERT_TRUE(dropped.Write("half", 4));
  }
  {
    WholeFile failed(Target());
    ASSERT_TRUE(failed.Write("half", 4));
    failed.Fail(ENOSPC);
    EXPECT_EQ(failed.Error(), "cannot write " + Target() + ": No space left on device");
    EXPECT_FALSE(failed.Write("more", 4));
    EXPECT_FALSE(failed.Commit());
  }
  EXPECT_EQ(Contents(), "before");
  EXPECT_EQ(EntryCount(), 1);
}

TEST_F(WholeFileTest, NewFileGetsTheUmaskPermissions) {
  const mode_t previous = umask(022);
  const std::string path = (dir_ / "new").string();
  WholeFile file(path);
  ASSERT_TRUE(file.Commit()) << file.Error();
  umask(previous);
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

}  // namespace
