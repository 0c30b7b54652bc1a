#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <string>

#include "imagectl/ximage3.h"
#include "platform/open_dialog.h"

namespace {

// Reads up to size bytes of the regular file at path, the name's bytes as they stand, into bytes and returns
// how many it read; bytes past those keep what they held. Anything that is not a regular file reads as a
// file that cannot be opened: opening a FIFO that has no writer would wait for one for ever.
std::size_t ReadRegularFile(const std::string& path, char* bytes, std::size_t size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t got = 0;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    while (got < size) {
      const ssize_t n = ::read(fd, bytes + got, size - got);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
  }
  ::close(fd);
  return got;
}

}  // namespace

void TXImage3::LoadPalette() {
  const auto dialog = std::make_unique<TOpenDialog>(this);
  dialog->SetTitle("Open Palette File");
  dialog->SetFilter("Palette files (*.pal)|*.PAL");
  dialog->SetFileName(PalFile.empty() ? "color1.pal" : PalFile);
  if (dialog->Execute()) {
    PalFile = dialog->FileName();
    // A short or missing file leaves the rest of PalData as it was.
    ReadRegularFile(PalFile, reinterpret_cast<char*>(PalData), sizeof PalData);
  }
}
