/*
 * Reads a whole regular file into memory, checking type and size on the open descriptor and the
 * size again as the bytes arrive. A failure after the open is kept in error rather than returned
 * at once, so every such path reaches the single close.
 */
#include "palettes/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t kBlock = 4096;

std::string TooLarge(std::size_t limit) {
  return "larger than " + std::to_string(limit) + " bytes";
}

}  // namespace

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t limit, std::string& bytes) {
  bytes.clear();
  struct stat before {};
  if (stat(path.c_str(), &before) != 0) return std::string(std::strerror(errno));
  if (!S_ISREG(before.st_mode)) return std::string("not a regular file");
  // Checked again on the open file: the name may have been swapped for a FIFO in between.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::string(std::strerror(errno));
  struct stat opened {};
  std::optional<std::string> error;
  if (fstat(fd, &opened) != 0) {
    error = std::strerror(errno);
  } else if (!S_ISREG(opened.st_mode)) {
    error = "not a regular file";
  } else if (static_cast<std::size_t>(opened.st_size) > limit) {
    error = TooLarge(limit);
  } else {
    char buffer[kBlock];
    for (;;) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      // A signal arrived before any data was read; trying again loses nothing.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        error = std::strerror(errno);
        break;
      }
      if (got == 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
      // Checked after each block, so bytes holds at most one block more than the limit when
      // reading stops.
      if (bytes.size() > limit) {  // grew while being read
        error = TooLarge(limit);
        break;
      }
    }
  }
  close(fd);
  return error;
}
