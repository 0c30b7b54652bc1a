/*
 * Classifies an output name by following it one symbolic link at a time, with lstat and readlink,
 * until it reaches something that is not a link. Each pass tests for a descriptor's name before
 * asking the file system, so a link that leads to /proc/self/fd/1 ends as descriptor 1.
 */
#include "pngfile/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <string_view>

namespace {

// As the kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

// N of "/dev/fd/N", "/proc/self/fd/N" or "/proc/PID/fd/N" for this process, or -1.
int DescriptorNamed(std::string_view path) {
  const std::string own = "/proc/" + std::to_string(getpid()) + "/fd/";
  for (const std::string_view prefix :
       {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"), std::string_view(own)}) {
    if (path.substr(0, prefix.size()) != prefix) continue;
    const std::string_view digits = path.substr(prefix.size());
    int descriptor = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), descriptor);
    // The whole remainder must be a number: "/dev/fd/3" gives 3, while "/dev/fd/" and "/dev/fd/3x"
    // give -1.
    if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size()) return descriptor;
  }
  return -1;
}

// Keeps the slash, so a link's relative target can be appended directly; a bare name gives an
// empty string.
std::string Folder(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

OutputTarget Failed(const std::string& path, int errnum) {
  return {OutputTarget::Kind::kError, path, -1, std::strerror(errnum)};
}

}  // namespace

OutputTarget ResolveOutputTarget(const std::string& name) {
  using Kind = OutputTarget::Kind;
  std::string path = name;
  // One pass more than the limit: after 40 links the last pass can still classify the name they
  // lead to.
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    if (const int descriptor = DescriptorNamed(path); descriptor >= 0) {
      if (fcntl(descriptor, F_GETFD) < 0) return Failed(path, errno);
      return {Kind::kDescriptor, path, descriptor, {}};
    }
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
      // A dangling link ends here too, with path already holding the link's target rather than its
      // own name.
      if (errno == ENOENT) return {Kind::kMissing, path, -1, {}};
      return Failed(path, errno);
    }
    if (S_ISREG(status.st_mode)) return {Kind::kRegular, path, -1, {}};
    if (S_ISDIR(status.st_mode)) return {Kind::kDirectory, path, -1, std::strerror(EISDIR)};
    if (!S_ISLNK(status.st_mode)) return {Kind::kStream, path, -1, {}};
    char link[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), link, sizeof link);
    if (length < 0) return Failed(path, errno);
    // readlink cuts a long target without an error, so a full buffer cannot be told from a
    // truncated one.
    if (static_cast<std::size_t>(length) == sizeof link) return Failed(path, ENAMETOOLONG);
    const std::string next(link, static_cast<std::size_t>(length));
    if (!next.empty() && next.front() == '/') {
      path = next;
    } else {
      // A relative target counts from the link's own folder: "a/b" linking to "../c" becomes
      // "a/../c".
      path = Folder(path);
      path += next;
    }
  }
  return Failed(name, ELOOP);
}
