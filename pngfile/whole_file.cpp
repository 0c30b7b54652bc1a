#include "pngfile/whole_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <utility>

#include "pngfile/output_target.h"

namespace {

constexpr int kNameAttempts = 100;

std::string DirectoryPart(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The temporary files alive in this process. A process-wide list, as atexit's is: the one that ends the
// process on a second signal cannot know the WholeFiles of the work it cuts short.
struct Temporaries {
  std::mutex lock;
  std::set<std::string> names;
};

Temporaries& LiveTemporaries() {
  static Temporaries temporaries;
  return temporaries;
}

}  // namespace

void WholeFile::RemoveTemporariesAndDie(int signal) {
  Temporaries& live = LiveTemporaries();
  // Held until the process ends, so no temporary file is made after the sweep.
  live.lock.lock();
  for (const std::string& name : live.names) unlink(name.c_str());
  std::signal(signal, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(signal);
  // A signal whose default action does not end the process.
  std::_Exit(128 + signal);
}

WholeFile::WholeFile(std::string target) : name_(std::move(target)) {
  if (name_.empty() || name_.back() == '/') {
    Fail(EISDIR);
    return;
  }
  const OutputTarget resolved = ResolveOutputTarget(name_);
  target_ = resolved.path;
  switch (resolved.kind) {
    case OutputTarget::Kind::kMissing:
      CreateTemporary();
      return;
    case OutputTarget::Kind::kRegular:
      break;
    case OutputTarget::Kind::kError:
    case OutputTarget::Kind::kDirectory:
      Fail(resolved.error);
      return;
    case OutputTarget::Kind::kDescriptor:
    case OutputTarget::Kind::kStream:
      Fail("not a regular file");
      return;
  }
  // A rename needs only the folder's permission; the file's own decides, as for writing it in place.
  struct stat replaced {};
  if (access(target_.c_str(), W_OK) != 0 || stat(target_.c_str(), &replaced) != 0) {
    Fail(errno);
    return;
  }
  CreateTemporary();
  if (!ok()) return;
  // Owner first: changing it may clear set-id bits, which the mode then puts back.
  // A normal user may not give a file away (EPERM): the replacement is then theirs, as a copy would be.
  if ((replaced.st_uid != geteuid() || replaced.st_gid != getegid()) &&
      fchown(fd_, replaced.st_uid, replaced.st_gid) != 0 && errno != EPERM) {
    Fail(errno);
    return;
  }
  if (fchmod(fd_, replaced.st_mode & 07777) != 0) Fail(errno);
}

void WholeFile::CreateTemporary() {
  std::random_device entropy;
  const std::string stem = DirectoryPart(target_) + ".vorlund-" + std::to_string(getpid()) + "-";
  Temporaries& live = LiveTemporaries();
  const std::lock_guard held(live.lock);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary_ = stem + std::to_string(entropy()) + ".tmp";
    // 0666: the umask decides, as for any new file; O_EXCL so nobody else's file is reused.
    fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ >= 0) live.names.insert(temporary_);
  if (fd_ < 0) {
    temporary_.clear();
    Fail(errno);
  }
}

WholeFile::~WholeFile() {
  Discard();
}

bool WholeFile::Write(const void* bytes, std::size_t count) {
  if (!ok()) return false;
  const auto* next = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t written = write(fd_, next, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
      return false;
    }
    next += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

void WholeFile::Fail(int errnum) {
  Fail(std::string(std::strerror(errnum)));
}

void WholeFile::Fail(const std::string& reason) {
  if (error_.empty()) error_ = "cannot write " + name_ + ": " + reason;
  Discard();
}

bool WholeFile::Commit() {
  if (!ok()) return false;
  if (fsync(fd_) != 0) {
    Fail(errno);
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) {
    Fail(errno);
    return false;
  }
  {
    Temporaries& live = LiveTemporaries();
    const std::lock_guard held(live.lock);
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
      const int failure = errno;
      live.names.erase(temporary_);
      // Fail's Discard would take the lock again.
      unlink(temporary_.c_str());
      temporary_.clear();
      Fail(failure);
      return false;
    }
    live.names.erase(temporary_);
  }
  temporary_.clear();
  return true;
}

void WholeFile::Discard() {
  // Callers may still read errno after a failure.
  const int saved = errno;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    Temporaries& live = LiveTemporaries();
    const std::lock_guard held(live.lock);
    unlink(temporary_.c_str());
    live.names.erase(temporary_);
  }
  temporary_.clear();
  errno = saved;
}
