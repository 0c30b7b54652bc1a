#pragma once

#include <memory>
#include <string>
#include <string_view>

class WholeFile;

// A command's output, chosen by what the name is:
// - "" or "-": standard output;
// - a regular file, a name not taken yet, or a symbolic link to either: a file that appears whole or not
//   at all (see WholeFile), keeping the mode of the file it replaces;
// - an open descriptor's name (/dev/stdout, /dev/fd/N as a shell's >(...) gives) and anything else that is
//   not a folder (a FIFO, a device such as /dev/null): opened and written as a stream, never replaced.
// Text is buffered and passed on in blocks, so long outputs are not held whole. Commands open it before
// their work and check Error(), so an output that cannot be written fails first.
class Output {
 public:
  explicit Output(const std::string& path);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // False once anything failed; Error() then says what.
  bool Write(std::string_view text);
  // Writes what is buffered, then commits the file or closes the stream.
  bool Finish();
  const std::string& Error() const { return error_; }
  // What a command stopped by a signal says about its output: a file is not written at all (the
  // temporary one goes with this value), a stream stops short.
  std::string Interrupted() const;

 private:
  bool Flush();
  bool Send(std::string_view bytes);
  void Fail(int errnum);

  std::string name_;
  std::unique_ptr<WholeFile> file_;
  int stream_ = -1;
  bool ownsStream_ = false;
  std::string buffer_;
  std::string error_;
};
