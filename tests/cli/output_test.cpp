/*
 * Checks where the program's output ends up and what happens to whatever was there before: regular
 * files, links, devices, a FIFO, a socket, a folder and standard output. A regular file is
 * expected to change as a whole or not at all, with its mode kept. The later tests break a merge
 * or send signals in the middle of writing, then look for the old content and for leftover
 * temporary files. NoTemporaryIn and WaitForTemporary recognize those files by their name prefix,
 * so both depend on the prefix the program uses.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_fixture.h"
#include "tests/cli/run_program.h"

namespace {

namespace fs = std::filesystem;

// With followLinks false a link is described itself and not the file it points to, which is how a
// test sees that the link is still there. For a missing file the mode is 0, so the S_IS... checks
// are all false.
struct stat Status(const std::string& path, bool followLinks = true) {
  struct stat status {};
  if ((followLinks ? stat(path.c_str(), &status) : lstat(path.c_str(), &status)) != 0)
    status.st_mode = 0;  // no such file: no type bits
  return status;
}

// Looks at the names directly in dir and does not go into subfolders.
bool NoTemporaryIn(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind(".vorlund-", 0) == 0) return false;
  return true;
}

// A listening Unix socket at path, closed when the value goes.
class Socket {
 public:
  // bind creates the socket's file at path. Closing the descriptor does not remove that file, so
  // whoever uses this class has to delete it.
  explicit Socket(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a small fixed array. The address was zeroed and one byte is held back, so the
    // text stays terminated even if a long path is cut.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same descriptor a second time, perhaps after it had been given to
  // something else.
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  bool ok() const { return ok_; }

 private:
  int fd_;
  bool ok_ = false;
};

TEST_F(Cli, EveryKindOfOutputIsWrittenAndOnlyARegularFileIsReplaced) {
  // The expected rows come from the program's own standard output, so this test is about where the
  // output goes and not about the values in it.
  const ProgramRun reference = Run({"rows", "--runs", "1"});
  ASSERT_EQ(reference.status, 0) << reference.err;
  const std::string rows = reference.out;
  // Root may write to a file whatever its permission bits say, so the read-only row has a
  // different outcome for root.
  const bool root = geteuid() == 0;
  const struct stat devNull = Status("/dev/null");

  struct Case {
    const char* what;
    std::function<void(const fs::path&)> prepare;
    std::string out;
    int status;
    std::string message;  // a part of standard error when it fails
    std::function<void(const fs::path&, const ProgramRun&)> check;
  };
  // Each row prepares the folder, names the output, gives the expected status and then checks the
  // result. Masking a mode with 07777 drops the file type and leaves the permission bits, so 0600
  // means that the owner may read and write. Files that are not regular must keep their type,
  // because putting a new file in their place would destroy a device, a socket or a link.
  const Case cases[] = {
      {"a new file", [](const fs::path&) {}, "{dir}/new.txt", 0, "",
       [&](const fs::path& dir, const ProgramRun&) {
         EXPECT_TRUE(S_ISREG(Status((dir / "new.txt").string()).st_mode));
         EXPECT_EQ(Contents("new.txt"), rows);
       }},
      {"a private file keeps its mode",
       [](const fs::path& dir) {
         std::ofstream(dir / "own.txt") << "before";
         fs::permissions(dir / "own.txt", fs::perms::owner_read | fs::perms::owner_write);
       },
       "{dir}/own.txt", 0, "",
       [&](const fs::path& dir, const ProgramRun&) {
         EXPECT_EQ(Status((dir / "own.txt").string()).st_mode & 07777, 0600u);
         EXPECT_EQ(Contents("own.txt"), rows);
       }},
      {"a read-only file: refused, or for root replaced keeping its mode",
       [](const fs::path& dir) {
         std::ofstream(dir / "ro.txt") << "before";
         fs::permissions(dir / "ro.txt",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "{dir}/ro.txt", root ? 0 : 1, root ? "" : "Permission denied",
       [&](const fs::path& dir, const ProgramRun&) {
         EXPECT_EQ(Status((dir / "ro.txt").string()).st_mode & 07777, 0444u);
         EXPECT_EQ(Contents("ro.txt"), root ? rows : "before");
       }},
      {"a symbolic link: its target is replaced, the link stays",
       [](const fs::path& dir) {
         std::ofstream(dir / "target.txt") << "before";
         fs::create_symlink("target.txt", dir / "link.txt");
       },
       "{dir}/link.txt", 0, "",
       [&](const fs::path& dir, const ProgramRun&) {
         EXPECT_TRUE(S_ISLNK(Status((dir / "link.txt").string(), false).st_mode));
         EXPECT_EQ(Contents("target.txt"), rows);
       }},
      {"a dangling link: its target is made",
       [](const fs::path& dir) { fs::create_symlink("made.txt", dir / "dangling.txt"); },
       "{dir}/dangling.txt", 0, "",
       [&](const fs::path& dir, const ProgramRun&) {
         EXPECT_TRUE(S_ISLNK(Status((dir / "dangling.txt").string(), false).st_mode));
         EXPECT_EQ(Contents("made.txt"), rows);
       }},
      {"/dev/null stays the device it is", [](const fs::path&) {}, "/dev/null", 0, "",
       [&](const fs::path&, const ProgramRun&) {
         const struct stat after = Status("/dev/null");
         EXPECT_TRUE(S_ISCHR(after.st_mode));
         // The device number is compared as well, since the type alone would not tell one
         // character device from another.
         EXPECT_EQ(after.st_rdev, devNull.st_rdev);
       }},
      {"/dev/full says why", [](const fs::path&) {}, "/dev/full", 1,
       "cannot write /dev/full: No space left on device",
       [](const fs::path&, const ProgramRun&) { EXPECT_TRUE(S_ISCHR(Status("/dev/full").st_mode)); }},
      {"- is standard output", [](const fs::path&) {}, "-", 0, "",
       [&](const fs::path&, const ProgramRun& run) { EXPECT_EQ(run.out, rows); }},
      {"/dev/stdout is standard output, here a file", [](const fs::path&) {}, "/dev/stdout", 0, "",
       [&](const fs::path&, const ProgramRun& run) { EXPECT_EQ(run.out, rows); }},
      {"a folder", [](const fs::path& dir) { fs::create_directory(dir / "folder"); }, "{dir}/folder", 1,
       "Is a directory",
       [](const fs::path& dir, const ProgramRun&) { EXPECT_TRUE(fs::is_empty(dir / "folder")); }},
      {"a socket cannot be opened and stays a socket", [](const fs::path&) {}, "{dir}/socket", 1,
       "cannot write",
       [](const fs::path& dir, const ProgramRun&) {
         EXPECT_TRUE(S_ISSOCK(Status((dir / "socket").string()).st_mode));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare(dir_);
    // Made anew in each round, because the clean-up at the end of the round deletes its file.
    const Socket socket(InDir("{dir}/socket"));
    ASSERT_TRUE(socket.ok());
    const ProgramRun run = Run({"rows", "--runs", "1", "--out", c.out});
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status != 0) {
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // The check needs the files as the program left them, so it comes before the clean-up.
    c.check(dir_, run);
    EXPECT_TRUE(NoTemporaryIn(dir_));
    // Gives the next row an empty folder. Without this the next bind would fail, as the socket's
    // path would still be in use.
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
  }
}

TEST_F(Cli, FifoGetsTheOutputAndStaysAFifo) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  // Opening a FIFO blocks until the other end is opened too. The reader therefore needs its own
  // thread, or it would wait for a program that has not been started yet.
  std::future<std::string> read = std::async(std::launch::async, [this] { return Contents("fifo"); });
  const ProgramRun run = Run({"plot", "--run", "1", "--out", "{dir}/fifo"});
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(read.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  // A PNG file starts with one byte that is not text, followed by the letters PNG, hence the
  // offset of 1.
  EXPECT_EQ(read.get().substr(1, 3), "PNG");
  // If the program had renamed a finished file over the path, the result would be a regular file
  // here.
  EXPECT_TRUE(S_ISFIFO(Status((dir_ / "fifo").string()).st_mode));
  EXPECT_EQ(Entries(), std::vector<std::string>{"fifo"});
}

// Bash replaces >(...) with the path of a pipe, so the program gets an output name that is not a
// regular file. The inner command collects the data under another name and renames it at the end,
// so sub.txt is complete as soon as it exists.
TEST_F(Cli, ProcessSubstitutionReceivesTheOutput) {
  const ProgramRun run = RunProgram(
      "/bin/bash",
      {"-c", std::string("'") + VORLUND_CLI + "' rows --runs 1 --out >(cat > '" + InDir("{dir}/sub.txt") +
                 ".part'; mv '" + InDir("{dir}/sub.txt") + ".part' '" + InDir("{dir}/sub.txt") + "')"},
      dir_.string());
  EXPECT_EQ(run.status, 0) << run.err;
  // Bash does not wait for the inner command, which may still be running when the program has
  // ended.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(dir_ / "sub.txt") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Contents("sub.txt"), Run({"rows", "--runs", "1"}).out);
}

TEST_F(Cli, FailedMergeLeavesAnExistingOutputAsItWas) {
  // One valid shard is needed so that the second and third merge fail for their own reason and not
  // because of the first file.
  ASSERT_EQ(Run({"ber", "--snr", "6", "--max-bits", "1e4", "--quiet", "--out", "{dir}/shard.json"}).status,
            0);
  std::ofstream(dir_ / "garbage.json") << "not json";
  std::ofstream(dir_ / "m.json") << "the merge before";
  fs::permissions(dir_ / "m.json", fs::perms::owner_read | fs::perms::owner_write);
  // The merges fail in three ways: a shard that is not JSON, a shard that does not exist after one
  // that does, and the same shard given twice.
  const std::vector<std::string> failures[] = {
      {"ber-merge", "{dir}/garbage.json", "--out", "{dir}/m.json"},
      {"ber-merge", "{dir}/shard.json", "{dir}/none.json", "--out", "{dir}/m.json"},
      {"ber-merge", "{dir}/shard.json", "{dir}/shard.json", "--out", "{dir}/m.json"},
  };
  for (const std::vector<std::string>& args : failures) {
    SCOPED_TRACE(args[1] + " " + args[2]);
    const ProgramRun run = Run(args);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(Contents("m.json"), "the merge before");
    // The mode is checked too, as a file that was replaced and then restored could have the right
    // content with other permissions.
    EXPECT_EQ(Status((dir_ / "m.json").string()).st_mode & 07777, 0600u);
    EXPECT_TRUE(NoTemporaryIn(dir_));
  }
}

// Polls until a temporary output file shows up in dir or the deadline passes.
bool WaitForTemporary(const fs::path& dir, std::chrono::seconds deadline) {
  // Seeing the temporary file proves that the program has begun its output, so a signal sent
  // afterwards arrives during the work and not before it.
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    if (!NoTemporaryIn(dir)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Interrupted rows are dropped and the old file stays, because half a listing could pass for a
// full one. An interrupted sweep is written, since it can mark itself as partial.
TEST_F(Cli, SignalsLeaveNoTemporaryFile) {
  struct Case {
    std::vector<std::string> args;
    int signal;
    std::string message;
    bool written;  // the interrupted sweep writes what it has
  };
  // The amounts of work are far too large to finish before the signal comes. The row's placeholder
  // is also used in the message, so both are expanded before use.
  const Case cases[] = {
      {{"rows", "--runs", "1-100000000", "--out", "{dir}/out"},
       SIGINT,
       "interrupted: {dir}/out not written",
       false},
      {{"rows", "--runs", "1-100000000", "--out", "{dir}/out"},
       SIGTERM,
       "interrupted: {dir}/out not written",
       false},
      {{"rows", "--runs", "1-100000000", "--out", "{dir}/out"},
       SIGHUP,
       "interrupted: {dir}/out not written",
       false},
      {{"ber", "--snr", "40", "--max-bits", "1e15", "--out", "{dir}/out"}, SIGHUP, "marked partial", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " signal " + std::to_string(c.signal));
    // Puts the old content back for each row, as the sweep replaces it.
    std::ofstream(dir_ / "out") << "before";
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(InDir(arg));
    const int pid = StartProgram(VORLUND_CLI, args, dir_.string());
    ASSERT_GT(pid, 0);
    const bool writing = WaitForTemporary(dir_, std::chrono::seconds(60));
    kill(pid, c.signal);
    // Collected before the assertion below, so that a failed wait does not leave the program
    // running.
    const ProgramRun run = FinishProgram(pid, dir_.string());
    ASSERT_TRUE(writing) << run.err;
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(InDir(c.message)), std::string::npos) << run.err;
    // The output file has to be the one entry left, which rules out any other leftover and not
    // just names with the known prefix.
    EXPECT_EQ(Entries(), std::vector<std::string>{"out"});
    if (c.written) {
      EXPECT_NE(Contents("out").find("\"partial\": true"), std::string::npos) << Contents("out");
    } else {
      EXPECT_EQ(Contents("out"), "before");
    }
  }
}

// A second signal ends the program at once; its temporary file goes with it. Two different signals, since
// two pending SIGINTs would merge into one; whether the program still finishes its own way in between is
// a race, so either ending is fine, but the file and the folder must be as they were.
TEST_F(Cli, SecondSignalLeavesNoTemporaryFile) {
  std::ofstream(dir_ / "out") << "before";
  const int pid = StartProgram(VORLUND_CLI, {"rows", "--runs", "1-100000000", "--out", InDir("{dir}/out")},
                               dir_.string());
  ASSERT_GT(pid, 0);
  const bool writing = WaitForTemporary(dir_, std::chrono::seconds(60));
  // Both signals are sent without a pause, so the second may arrive while the first is still being
  // handled.
  kill(pid, SIGINT);
  kill(pid, SIGTERM);
  const ProgramRun run = FinishProgram(pid, dir_.string());
  ASSERT_TRUE(writing) << run.err;
  // 128 plus the signal number is the usual way to report an end by signal, so SIGTERM, which is
  // 15, gives 143. Status 1 means that the program still ended by itself.
  EXPECT_TRUE(run.status == 1 || run.status == 128 + SIGTERM) << run.status << " " << run.err;
  EXPECT_EQ(Entries(), std::vector<std::string>{"out"});
  EXPECT_EQ(Contents("out"), "before");
}

}  // namespace
