#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Reads a whole regular file (symlinks followed) of at most `limit` bytes into bytes. A FIFO, device,
// socket or folder is refused without being opened for reading, and the file is opened without blocking,
// so nothing that is not a file can hang the reader. Returns the reason when it fails ("not a regular
// file", "larger than N bytes", or the system's text); bytes then holds nothing useful.
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t limit, std::string& bytes);
