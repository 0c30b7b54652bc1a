/*
 * Starts a program with posix_spawn, waits for it and returns its exit status and what it wrote.
 * The plain route sends both outputs to files in the work directory, and is split into a start and
 * a finish so that a caller can act in between. The watching route keeps standard output in a file
 * but reads standard error live, from a pipe or a pseudo-terminal, and can type Ctrl+C when a
 * given text has appeared. The capture files have fixed names, so runs that overlap in time need
 * separate work directories.
 */
#include "tests/cli/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The result points into the caller's strings, which must outlive it and stay unchanged while it
// is used. The closing null is how posix_spawn finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::vector<std::string> EnvironmentWithoutDisplay() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    // The equals sign is part of the prefix, so DISPLAY=:0 is dropped while a variable such as
    // DISPLAYS=2 is kept.
    if (variable.rfind("DISPLAY=", 0) == 0 || variable.rfind("WAYLAND_DISPLAY=", 0) == 0) continue;
    environment.push_back(variable);
  }
  return environment;
}

// Returns the process id without waiting, or -1 if nothing was started. The caller must pass it to
// FinishProgram with the same workDir, which ends the wait and removes the files. The program
// itself runs in this process's current directory, not in workDir.
int StartProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::string& workDir) {
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> environment = EnvironmentWithoutDisplay();
  const std::string outPath = workDir + "/.stdout", errPath = workDir + "/.stderr";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // A file takes output without a reader, so the program cannot block on a full pipe before
  // FinishProgram is called. Truncating drops what an earlier run left.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = 0;
  // No search along PATH is made, so the program must be given as a path. The temporary pointer
  // lists live until the call returns, which is long enough.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, Pointers(argv).data(),
                                  Pointers(environment).data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

ProgramRun FinishProgram(int pid, const std::string& workDir) {
  ProgramRun run;
  // Must come before the wait, since waitpid with -1 would wait for any child of this process.
  if (pid < 0) {
    run.err = "the program did not start";
    return run;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  // Follows the shell's convention for a death by signal: SIGINT, number 2, gives 130.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const std::string outPath = workDir + "/.stdout", errPath = workDir + "/.stderr";
  run.out = Slurp(outPath);
  run.err = Slurp(errPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return run;
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& workDir) {
  return FinishProgram(StartProgram(program, args, workDir), workDir);
}

namespace {

// The reading end of what the program gets as standard error, set up in `actions`; -1 on failure.
int StderrSource(const StderrWatch& watch, posix_spawn_file_actions_t& actions, int& pipeWriter) {
  if (watch.columns == 0) {
    int ends[2];
    // Close-on-exec keeps both original ends out of the program. The copy made by dup2 does not
    // inherit the flag, so only standard error stays open there.
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    // Handed back because the caller must close it after the spawn: while this process holds a
    // writing end, the reader never sees end of file.
    pipeWriter = ends[1];
    return ends[0];
  }
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128];
  const winsize size{
      .ws_row = 24, .ws_col = static_cast<unsigned short>(watch.columns), .ws_xpixel = 0, .ws_ypixel = 0};
  // The size is set before the program starts, so its first query already finds the wanted width.
  // The tests stop at the first failure, and the terminal is closed if it was opened.
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0 ||
      ptsname_r(terminal, name, sizeof name) != 0 || ioctl(terminal, TIOCSWINSZ, &size) != 0) {
    if (terminal >= 0) close(terminal);
    return -1;
  }
  // Opened by the new session's leader, the terminal becomes its controlling one, so Ctrl+C reaches it.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, name, O_RDWR, 0);
  // Actions run in the order they were added, so standard input is already the terminal when it is
  // copied.
  posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
  return terminal;
}

// The search resumes one character on, so overlapping matches count: "aa" occurs twice in "aaa".
int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

ProgramRun RunWatchingStderr(const std::string& program, const std::vector<std::string>& args,
                             const std::string& workDir, const StderrWatch& watch) {
  ProgramRun run;
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> environment = EnvironmentWithoutDisplay();
  if (watch.columns > 0) {
    // The inherited TERM has to go first, or the list would hold two entries for it.
    std::erase_if(environment, [](const std::string& variable) { return variable.rfind("TERM=", 0) == 0; });
    environment.push_back("TERM=" + watch.term);
  }
  const std::string outPath = workDir + "/.stdout";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeWriter = -1;
  const int source = StderrSource(watch, actions, pipeWriter);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // Whatever this process ignores or blocks, the program gets the signals' defaults, as from a shell.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, stops;
  sigemptyset(&none);
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &stops);
  // A new session is made only for a terminal, since a process needs to lead a session without a
  // terminal to gain one by opening it.
  posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                           (watch.columns > 0 ? POSIX_SPAWN_SETSID : 0)));
  pid_t pid = -1;
  const int spawned = source < 0 ? -1
                                 : posix_spawn(&pid, program.c_str(), &actions, &attributes,
                                               Pointers(argv).data(), Pointers(environment).data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (pipeWriter >= 0) close(pipeWriter);
  if (spawned != 0) {
    if (source >= 0) close(source);
    run.err = "the program did not start";
    return run;
  }

  // Read until every writer is gone: end of file on a pipe, EIO on a terminal.
  const auto deadline = std::chrono::steady_clock::now() + watch.deadline;
  bool typed = false, killed = false;
  // On reaching the deadline the program is killed, but reading goes on to collect what it had
  // already written. If a further 5 seconds then pass in silence, for instance because a
  // descendant still holds standard error open, the loop gives up.
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{.fd = source, .events = POLLIN, .revents = 0};
    // Time left is held at zero or more, because poll takes a negative timeout as waiting forever.
    const int polled =
        poll(&ready, 1, killed ? 5000 : static_cast<int>(std::max<long long>(0, left.count())));
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0 && !killed) {
      kill(pid, SIGKILL);
      killed = true;
      continue;
    }
    if (polled < 0) kill(pid, SIGKILL);
    if (polled <= 0) break;
    char buffer[4096];
    const ssize_t got = read(source, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got == 0 || (got < 0 && errno == EIO)) break;
    if (got < 0) {
      run.err += "\n[reading failed]";
      kill(pid, SIGKILL);
      break;
    }
    run.err.append(buffer, static_cast<std::size_t>(got));
    // Searches all the text so far, as the awaited words may be split between two reads. Ctrl+C
    // goes out once, and a failed write is tried again after the next read.
    if (!typed && watch.columns > 0 && !watch.ctrl_c_after.empty() &&
        Occurrences(run.err, watch.ctrl_c_after) >= watch.ctrl_c_seen) {
      // Byte 3 is what a terminal receives for Ctrl+C, and in its default mode it turns that into
      // SIGINT for the foreground process group.
      typed = write(source, "\x03", 1) == 1;
    }
  }
  close(source);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program killed at the deadline shows up here as 128 + 9 = 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = Slurp(outPath);
  unlink(outPath.c_str());
  return run;
}
