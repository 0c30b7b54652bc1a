#include "app/run_text.h"

#include <cstddef>
#include <cstdint>

#include "app/channel.h"

namespace {

struct Row {
  std::string_view caption;
  const std::int32_t (&values)[kBits];
};

// Widest case: every value "-1" plus a separator, a caption and a line break per row.
constexpr std::size_t kCaptionRoom = 16;
constexpr std::size_t kTextRoom = 4 * (kCaptionRoom + 3 * std::size_t{kBits} + 1);

// Filled in place, so a run allocates nothing for it.
char text[kTextRoom];

}  // namespace

std::string_view RunRowsText() {
  const Row rows[] = {
      {"Raw Data:", RawData}, {"Precoder:", Precoded}, {"NRZI Encoder:", Nrzi}, {"Sampled Data:", Sampled}};
  std::size_t length = 0;
  for (const Row& row : rows) {
    if (length > 0) text[length++] = '\n';
    for (const char c : row.caption) text[length++] = c;
    for (const std::int32_t value : row.values) {
      text[length++] = ' ';
      if (value < 0) text[length++] = '-';
      text[length++] = static_cast<char>('0' + (value < 0 ? -value : value));
    }
  }
  return {text, length};
}
