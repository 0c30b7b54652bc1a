#pragma once

#include <string>

// What writing to a name would reach, found without opening anything: the name's symbolic links are
// followed to the final name, and the names of open descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N,
// which a shell's process substitution hands out) are recognised before the kernel's own links would turn
// them into something that cannot be reopened.
struct OutputTarget {
  enum class Kind {
    kMissing,     // nothing there yet: a new file
    kRegular,     // an existing regular file
    kDirectory,   // never written
    kDescriptor,  // an open descriptor of this process, written as it is
    kStream,      // a FIFO, character or block device or socket: opened and written, never replaced
    kError,       // `error` says why (a loop of links, a folder that cannot be searched, ...)
  };
  Kind kind = Kind::kError;
  std::string path;  // the final name, after every link
  int descriptor = -1;
  std::string error;
};

OutputTarget ResolveOutputTarget(const std::string& name);
