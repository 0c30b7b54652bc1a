#include "labengine/errors.h"

namespace vorlund::lab {

namespace {

constexpr std::size_t kQuotedLength = 40;

}  // namespace

std::string Quoted(std::string_view value) {
  // Appended rather than prefixed: GCC 12 at -O3 reads a prefixed temporary as an overlapping copy.
  std::string quoted = "\"";
  quoted.append(value.substr(0, kQuotedLength));
  if (value.size() <= kQuotedLength) return quoted + "\"";
  return quoted + "...\" (" + std::to_string(value.size()) + " characters)";
}

}  // namespace vorlund::lab
