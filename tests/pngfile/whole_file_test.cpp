/*
 * Tests a writer that gathers bytes in a temporary file next to its target and puts them in place
 * at Commit. Each test starts in its own directory with a single file holding "before", so
 * contents and entry count together tell whether the target changed and whether a temporary was
 * left behind. Where mode, owner or file type matters, the tests ask stat after the commit.
 */
#include "pngfile/whole_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class WholeFileTest : public ::testing::Test {
 protected:
  // The stream is a temporary object, so the file is flushed and closed before the test body
  // starts.
  void SetUp() override { std::ofstream(dir_ / "target") << "before"; }

  std::string Target() const { return (dir_ / "target").string(); }
  std::string Contents() const {
    std::ifstream in(dir_ / "target");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  int EntryCount() const {
    return static_cast<int>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  // Must stay declared before dir_, because members initialise in declaration order and dir_ takes
  // its path from this one.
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
    // The inner scopes matter: each writer is destroyed at its closing brace, so the checks at the
    // end see the directory after clean-up.
    WholeFile dropped(Target());
    ASSERT_TRUE(dropped.Write("half", 4));
  }
  {
    WholeFile failed(Target());
    ASSERT_TRUE(failed.Write("half", 4));
    // Failure sticks: the message is built from this errno, and the Write and Commit that follow
    // must both refuse.
    failed.Fail(ENOSPC);
    EXPECT_EQ(failed.Error(), "cannot write " + Target() + ": No space left on device");
    EXPECT_FALSE(failed.Write("more", 4));
    EXPECT_FALSE(failed.Commit());
  }
  EXPECT_EQ(Contents(), "before");
  EXPECT_EQ(EntryCount(), 1);
}

TEST_F(WholeFileTest, NewFileGetsTheUmaskPermissions) {
  // Pinning the mask makes the result independent of the environment: 0666 without the bits in 022
  // is 0644.
  const mode_t previous = umask(022);
  const std::string path = (dir_ / "new").string();
  WholeFile file(path);
  ASSERT_TRUE(file.Commit()) << file.Error();
  umask(previous);
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(WholeFileTest, LinkIsFollowedAndReplacedFileKeepsItsMode) {
  fs::permissions(dir_ / "target", fs::perms::owner_read | fs::perms::owner_write);
  // The relative link text is resolved from the link's own directory, so it names the fixture's
  // target.
  fs::create_symlink("target", dir_ / "link");
  WholeFile file((dir_ / "link").string());
  ASSERT_TRUE(file.Write("after", 5));
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
  EXPECT_EQ(Contents(), "after");
  struct stat status {};
  ASSERT_EQ(stat(Target().c_str(), &status), 0);
  // The wider mask takes in the set-id and sticky bits as well, so none of them may appear.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(WholeFileTest, ReplacedFileKeepsItsOwnerWhereTheSystemAllows) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(chown(Target().c_str(), kNobody, kNobody), 0);
  WholeFile file(Target());
  ASSERT_TRUE(file.Write("after", 5));
  ASSERT_TRUE(file.Commit()) << file.Error();
  struct stat status {};
  ASSERT_EQ(stat(Target().c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, kNobody);
  EXPECT_EQ(status.st_gid, kNobody);
  EXPECT_EQ(Contents(), "after");
}

TEST_F(WholeFileTest, WhatIsNotARegularFileIsNeverReplaced) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder");
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {{"/dev/null", "not a regular file"},
                        {(dir_ / "fifo").string(), "not a regular file"},
                        {(dir_ / "folder").string(), "Is a directory"}};
  for (const Case& c : cases) {
    WholeFile file(c.path);
    // Nothing has been written yet, so the refusal must come from the constructor.
    EXPECT_EQ(file.Error(), "cannot write " + c.path + ": " + c.reason);
    EXPECT_FALSE(file.Commit());
  }
  struct stat status {};
  ASSERT_EQ(stat("/dev/null", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  // Target, fifo and folder make three; a fourth entry would be a leftover temporary.
  EXPECT_EQ(EntryCount(), 3);
}

}  // namespace
