#include "labengine/detect/events.h"

#include <algorithm>

#include "labengine/errors.h"

namespace vorlund::lab {

int ErrorEvent::bit_errors() const {
  return static_cast<int>(
      std::count_if(pattern.begin(), pattern.end(), [](std::int8_t e) { return e != 0; }));
}

std::vector<ErrorEvent> FindErrorEvents(std::span<const std::uint8_t> truth,
                                        std::span<const std::uint8_t> decided, int gap,
                                        std::uint64_t offset) {
  if (truth.size() != decided.size()) throw InputError("decisions and truth differ in length");
  if (gap < 0) throw InputError("an error event's gap cannot be negative");
  std::vector<ErrorEvent> events;
  std::size_t start = 0;
  std::size_t last_error = 0;
  bool open = false;
  const auto close = [&] {
    ErrorEvent event{offset + start, {}};
    for (std::size_t k = start; k <= last_error; ++k)
      event.pattern.push_back(static_cast<std::int8_t>(decided[k] - truth[k]));
    events.push_back(std::move(event));
  };
  for (std::size_t k = 0; k < truth.size(); ++k) {
    if (decided[k] == truth[k]) continue;
    if (open && k - last_error - 1 > static_cast<std::size_t>(gap)) {
      close();
      open = false;
    }
    if (!open) {
      start = k;
      open = true;
    }
    last_error = k;
  }
  if (open) close();
  return events;
}

std::string PatternText(std::span<const std::int8_t> pattern) {
  std::string text;
  text.reserve(pattern.size());
  for (const std::int8_t e : pattern) text += e > 0 ? '+' : (e < 0 ? '-' : '0');
  return text;
}

std::vector<std::int8_t> ParsePatternText(const std::string& text) {
  std::vector<std::int8_t> pattern;
  pattern.reserve(text.size());
  for (const char c : text) {
    if (c == '+')
      pattern.push_back(1);
    else if (c == '-')
      pattern.push_back(-1);
    else if (c == '0')
      pattern.push_back(0);
    else
      throw InputError("an error pattern holds only +, - and 0, not \"" + text + "\"");
  }
  return pattern;
}

void EventHistogram::Add(const ErrorEvent& event) {
  ++events;
  if (event.length() > kMaxHistogramPatternLength)
    ++longer_events;
  else
    ++counts[PatternText(event.pattern)];
}

void EventHistogram::Merge(const EventHistogram& other) {
  events += other.events;
  longer_events += other.longer_events;
  for (const auto& [pattern, count] : other.counts) counts[pattern] += count;
}

std::vector<std::pair<std::string, std::uint64_t>> EventHistogram::MostFrequent(std::size_t n) const {
  std::vector<std::pair<std::string, std::uint64_t>> ranked(counts.begin(), counts.end());
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    if (a.first.size() != b.first.size()) return a.first.size() < b.first.size();
    return a.first < b.first;
  });
  if (ranked.size() > n) ranked.resize(n);
  return ranked;
}

}  // namespace vorlund::lab
