#include "cli/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pngfile/whole_file.h"

Output::Output(const std::string& path) {
  if (path.empty() || path == "-") return;
  file_ = std::make_unique<WholeFile>(path);
  error_ = file_->Error();
}

Output::~Output() = default;

bool Output::Write(const std::string& text) {
  if (!error_.empty()) return false;
  if (file_) {
    file_->Write(text.data(), text.size());
    error_ = file_->Error();
  } else if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
    error_ = std::string("cannot write standard output: ") + std::strerror(errno);
  }
  return error_.empty();
}

bool Output::Finish() {
  if (!error_.empty()) return false;
  if (file_) {
    file_->Commit();
    error_ = file_->Error();
  } else if (std::fflush(stdout) != 0) {
    error_ = std::string("cannot write standard output: ") + std::strerror(errno);
  }
  return error_.empty();
}
