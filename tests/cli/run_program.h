#pragma once

#include <chrono>
#include <string>
#include <vector>

// Runs a program to its end with no display in its environment (DISPLAY and WAYLAND_DISPLAY removed) and
// returns what it wrote and how it ended.
struct ProgramRun {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& workDir);

// The same in two steps, for a test that acts while the program runs: its standard output and error go to
// workDir/.stdout and workDir/.stderr, readable meanwhile. Start returns the process id, or -1.
int StartProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::string& workDir);
ProgramRun FinishProgram(int pid, const std::string& workDir);

// A run whose standard error is read as it comes: from a pseudo-terminal of `columns` columns and 24 rows,
// which is also its standard input and its controlling terminal, as at a shell's prompt; or from a pipe when
// columns is 0. Standard output goes to a file. `err` is every byte the terminal received, echo included.
struct StderrWatch {
  int columns = 0;
  std::string ctrl_c_after;  // terminal only: Ctrl+C is typed once `err` holds this `ctrl_c_seen` times
  int ctrl_c_seen = 1;
  std::chrono::seconds deadline{120};  // then the program is killed (status 128 + 9)
  std::string term = "xterm";          // terminal only: the TERM the program sees
};
ProgramRun RunWatchingStderr(const std::string& program, const std::vector<std::string>& args,
                             const std::string& workDir, const StderrWatch& watch);

// The environment a run gets: this process's, without the display variables.
std::vector<std::string> EnvironmentWithoutDisplay();
