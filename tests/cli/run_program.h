#pragma once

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

// The environment a run gets: this process's, without the display variables.
std::vector<std::string> EnvironmentWithoutDisplay();
