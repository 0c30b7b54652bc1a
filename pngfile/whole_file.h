#pragma once

#include <string>

// A file that appears whole or not at all: written under a temporary name in the target's directory and
// renamed over the target once complete. Until Commit succeeds the target is untouched; a WholeFile
// dropped without a successful Commit removes its temporary file.
// A symbolic link is followed and its final target replaced, so the link stays a link. A file that is
// replaced keeps its mode (and, where the system allows, its owner); a new one gets 0666 & ~umask. A file
// this process may not write is refused, as is anything that is not a regular file: a device, a FIFO or a
// socket is never replaced by a file.
class WholeFile {
 public:
  // Removes every temporary file that a WholeFile of this process holds, and keeps new ones from being
  // made, then ends the process by `signal`'s default action. For a second Ctrl+C, which must end the
  // program at once yet leave no temporary file behind. Call it from a thread, not a signal handler.
  [[noreturn]] static void RemoveTemporariesAndDie(int signal);

  // Creates the temporary file; on failure ok() is false and Error() says why.
  explicit WholeFile(std::string target);
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  bool ok() const { return error_.empty(); }
  // "cannot write TARGET: reason", or empty while nothing failed.
  const std::string& Error() const { return error_; }
  // The temporary file's descriptor; -1 after a failure or a Commit.
  int Descriptor() const { return fd_; }

  // Writes all of the bytes; false (with Error set) on the first failure.
  bool Write(const void* bytes, std::size_t count);
  // Records a failure found by the caller, with errno's text for errnum or with the reason given; the
  // first failure is the one reported.
  void Fail(int errnum);
  void Fail(const std::string& reason);
  // Flushes to disk, closes and renames over the target; false (with Error set) if any step fails.
  bool Commit();

 private:
  void Discard();
  void CreateTemporary();

  std::string name_;    // as given, for messages
  std::string target_;  // after following links
  std::string temporary_;
  std::string error_;
  int fd_ = -1;
};
