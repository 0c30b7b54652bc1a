/*
 * Sends text through one 64 KiB buffer to either a WholeFile or a descriptor, chosen once in the
 * constructor. Write fills the buffer, Flush empties it through Send, and Finish flushes before it
 * commits or closes. The first error stays in error_ and makes later Write and Finish calls return
 * false.
 */
#include "cli/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pngfile/output_target.h"
#include "pngfile/whole_file.h"

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 16;

}  // namespace

Output::Output(const std::string& path) : name_(path.empty() || path == "-" ? "standard output" : path) {
  buffer_.reserve(kBlock);
  if (path.empty() || path == "-") {
    stream_ = STDOUT_FILENO;
    return;
  }
  const OutputTarget target = ResolveOutputTarget(path);
  switch (target.kind) {
    case OutputTarget::Kind::kMissing:
    case OutputTarget::Kind::kRegular:
      file_ = std::make_unique<WholeFile>(path);
      error_ = file_->Error();
      return;
    case OutputTarget::Kind::kDescriptor:
      stream_ = target.descriptor;
      return;
    case OutputTarget::Kind::kStream:
      // Blocks until a FIFO has a reader, as the shell's own redirection would.
      stream_ = open(target.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (stream_ < 0) Fail(errno);
      ownsStream_ = stream_ >= 0;
      return;
    case OutputTarget::Kind::kDirectory:
    case OutputTarget::Kind::kError:
      error_ = "cannot write " + name_ + ": " + target.error;
      return;
  }
}

Output::~Output() {
  if (ownsStream_) close(stream_);
}

void Output::Fail(int errnum) {
  // Keeps the first cause, so a later failure cannot hide it.
  if (error_.empty()) error_ = "cannot write " + name_ + ": " + std::strerror(errnum);
}

bool Output::Write(std::string_view text) {
  if (!error_.empty()) return false;
  // Flushing first keeps the order: with 60000 bytes held, a text of 10000 would pass 65536, so
  // the held bytes go out before it. A text of a whole block or more then skips the buffer.
  if (buffer_.size() + text.size() > kBlock && !Flush()) return false;
  if (text.size() >= kBlock) return Send(text);
  buffer_.append(text);
  return true;
}

bool Output::Flush() {
  const bool sent = Send(buffer_);
  buffer_.clear();
  return sent;
}

bool Output::Send(std::string_view bytes) {
  if (file_) {
    file_->Write(bytes.data(), bytes.size());
    error_ = file_->Error();
  } else {
    std::string_view left = bytes;
    while (!left.empty()) {
      const ssize_t written = write(stream_, left.data(), left.size());
      if (written < 0 && errno == EINTR) continue;
      // A write may take part of the bytes, hence the loop; a return of 0 counts as an I/O error,
      // or the loop could spin forever.
      if (written <= 0) {
        Fail(written < 0 ? errno : EIO);
        break;
      }
      left.remove_prefix(static_cast<std::size_t>(written));
    }
  }
  return error_.empty();
}

bool Output::Finish() {
  if (!error_.empty() || !Flush()) return false;
  if (file_) {
    file_->Commit();
    error_ = file_->Error();
  } else if (ownsStream_) {
    // Cleared before closing so the destructor does not close the same descriptor again.
    ownsStream_ = false;
    if (close(stream_) != 0) Fail(errno);
  }
  return error_.empty();
}

std::string Output::Interrupted() const {
  return file_ ? "interrupted: " + name_ + " not written" : "interrupted: " + name_ + " stops short";
}
