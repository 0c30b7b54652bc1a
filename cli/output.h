#pragma once

#include <memory>
#include <string>

class WholeFile;

// A command's output: standard output when the path is empty or "-", else a file that appears whole or
// not at all (see pngfile/whole_file.h). Text is passed on in pieces, so long outputs are not held whole.
// Commands open it before their work and check Error(), so an output that cannot be written fails first.
class Output {
 public:
  explicit Output(const std::string& path);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // False once anything failed; Error() then says what.
  bool Write(const std::string& text);
  // Flushes standard output or commits the file.
  bool Finish();
  const std::string& Error() const { return error_; }

 private:
  std::unique_ptr<WholeFile> file_;
  std::string error_;
};
