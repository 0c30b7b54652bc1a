#include "labengine/detect/distance.h"

#include <algorithm>
#include <cmath>

#include "labengine/errors.h"

namespace vorlund::lab {

namespace {

// Depth-first search over written error patterns e_0 = +1, e_1, ..., keeping the running squared distance
// of the outputs that no later symbol can change.
class EventSearch {
 public:
  EventSearch(const Target& target, bool precoder, int max_length)
      : h_(target.coefficients), m_(target.memory()), precoder_(precoder), max_length_(max_length) {}

  DistanceResult Run() {
    best_ = 0;
    for (const int h : h_) best_ += h * h;  // a single error is always an event
    pattern_.assign(1, 1);
    Extend(h_[0] * h_[0], 0);
    DistanceResult result;
    result.squared_minimum = best_;
    result.searched_length = max_length_;
    for (const int h : h_) result.matched_filter_bound += h * h;
    std::sort(found_.begin(), found_.end(), [](const DistanceEvent& a, const DistanceEvent& b) {
      return a.written_error.size() != b.written_error.size()
                 ? a.written_error.size() < b.written_error.size()
                 : a.written_error > b.written_error;
    });
    for (const DistanceEvent& event : found_) {
      const auto weight = std::count_if(event.written_error.begin(), event.written_error.end(),
                                        [](std::int8_t e) { return e != 0; });
      // Both signs; each nonzero entry needs one particular written bit.
      result.multiplicity += 2.0 * event.data_bit_errors * std::ldexp(1.0, -static_cast<int>(weight));
    }
    result.dominant_events = std::move(found_);
    return result;
  }

 private:
  // Output k of h * e over the pattern so far (later symbols are taken as 0).
  int Output(int k) const {
    int sum = 0;
    for (int i = 0; i <= m_ && i <= k; ++i)
      if (k - i < static_cast<int>(pattern_.size()))
        sum += h_[static_cast<std::size_t>(i)] * pattern_[static_cast<std::size_t>(k - i)];
    return sum;
  }

  // `settled` is the squared distance of outputs 0 .. size-1 of the pattern; `zeros` its trailing zeros.
  void Extend(int settled, int zeros) {
    if (settled > best_) return;
    if (zeros == 0) Finish(settled);
    if (static_cast<int>(pattern_.size()) >= max_length_) return;
    for (const std::int8_t e : {std::int8_t{1}, std::int8_t{0}, std::int8_t{-1}}) {
      // m zeros in a row would return both paths to the same state: that is two events, not one.
      if (e == 0 && zeros + 1 >= m_) continue;
      pattern_.push_back(e);
      const int output = Output(static_cast<int>(pattern_.size()) - 1);
      Extend(settled + output * output, e == 0 ? zeros + 1 : 0);
      pattern_.pop_back();
    }
  }

  // The pattern ends here: the m outputs after it settle too.
  void Finish(int settled) {
    int total = settled;
    const int size = static_cast<int>(pattern_.size());
    for (int k = size; k < size + m_; ++k) total += Output(k) * Output(k);
    if (total > best_) return;
    if (total < best_) {
      best_ = total;
      found_.clear();
    }
    found_.push_back({pattern_, total, DataBitErrors()});
  }

  int DataBitErrors() const {
    if (!precoder_)
      return static_cast<int>(
          std::count_if(pattern_.begin(), pattern_.end(), [](std::int8_t e) { return e != 0; }));
    // A data bit is the xor of the written bits on the odd taps, so it flips where an odd number of them do.
    int errors = 0;
    const int size = static_cast<int>(pattern_.size());
    for (int k = 0; k < size + m_; ++k) {
      int flips = 0;
      for (int i = 0; i <= m_ && i <= k; ++i)
        if (h_[static_cast<std::size_t>(i)] % 2 != 0 && k - i < size &&
            pattern_[static_cast<std::size_t>(k - i)] != 0)
          ++flips;
      errors += flips % 2;
    }
    return errors;
  }

  const std::vector<int>& h_;
  int m_;
  bool precoder_;
  int max_length_;
  int best_ = 0;
  std::vector<std::int8_t> pattern_;
  std::vector<DistanceEvent> found_;
};

}  // namespace

DistanceResult MinimumDistance(const Target& target, bool precoder, int max_length) {
  if (max_length < 1) throw InputError("the error-event search length must be at least 1");
  if (precoder && target.coefficients.front() % 2 == 0)
    throw InputError("the precoder 1/(h(D) mod 2) needs an odd h0; target " + target.name +
                     " has h0 = " + std::to_string(target.coefficients.front()));
  return EventSearch(target, precoder, max_length).Run();
}

}  // namespace vorlund::lab
