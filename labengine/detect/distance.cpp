#include "labengine/detect/distance.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "labengine/errors.h"
#include "labengine/model/trellis.h"

namespace vorlund::lab {

namespace {

constexpr double kTie = 1e-9;

// Depth-first search over written error patterns e_0 = +1, e_1, ..., keeping the running squared distance
// of the outputs that no later symbol can change.
class EventSearch {
 public:
  EventSearch(const Target& target, int max_length)
      : h_(target.coefficients), m_(target.memory()), max_length_(max_length) {}

  std::vector<DistanceEvent> Run() {
    best_ = 0.0;
    for (const double h : h_) best_ += h * h;  // a single error is always an event
    pattern_.assign(1, 1);
    Extend(h_[0] * h_[0], 0);
    std::sort(found_.begin(), found_.end(), [](const DistanceEvent& a, const DistanceEvent& b) {
      return a.written_error.size() != b.written_error.size()
                 ? a.written_error.size() < b.written_error.size()
                 : a.written_error > b.written_error;
    });
    return std::move(found_);
  }

 private:
  double Slack() const { return kTie * std::max(1.0, best_); }

  // Output k of h * e over the pattern so far (later symbols are taken as 0).
  double Output(int k) const {
    double sum = 0.0;
    for (int i = 0; i <= m_ && i <= k; ++i)
      if (k - i < static_cast<int>(pattern_.size()))
        sum += h_[static_cast<std::size_t>(i)] * pattern_[static_cast<std::size_t>(k - i)];
    return sum;
  }

  // `settled` is the squared distance of outputs 0 .. size-1 of the pattern; `zeros` its trailing zeros.
  void Extend(double settled, int zeros) {
    if (settled > best_ + Slack()) return;
    if (zeros == 0) Finish(settled);
    if (static_cast<int>(pattern_.size()) >= max_length_) return;
    for (const std::int8_t e : {std::int8_t{1}, std::int8_t{0}, std::int8_t{-1}}) {
      // m zeros in a row would return both paths to the same state: that is two events, not one.
      if (e == 0 && zeros + 1 >= m_) continue;
      pattern_.push_back(e);
      const double output = Output(static_cast<int>(pattern_.size()) - 1);
      Extend(settled + output * output, e == 0 ? zeros + 1 : 0);
      pattern_.pop_back();
    }
  }

  // The pattern ends here: the m outputs after it settle too.
  void Finish(double settled) {
    double total = settled;
    const int size = static_cast<int>(pattern_.size());
    for (int k = size; k < size + m_; ++k) total += Output(k) * Output(k);
    if (total > best_ + Slack()) return;
    if (total < best_ - Slack()) {
      best_ = total;
      found_.clear();
    }
    found_.push_back({pattern_, total});
  }

  const std::vector<double>& h_;
  int m_;
  int max_length_;
  double best_ = 0.0;
  std::vector<std::int8_t> pattern_;
  std::vector<DistanceEvent> found_;
};

// A data bit is the written bit xor the fed-back ones, so it flips where an odd number of those flip.
int DataBitErrors(const std::vector<std::int8_t>& written_error, std::uint64_t feedback) {
  const int size = static_cast<int>(written_error.size());
  const int reach = 64 - std::countl_zero(feedback);  // the oldest tap fed back
  int errors = 0;
  for (int k = 0; k < size + reach; ++k) {
    int flips = k < size && written_error[static_cast<std::size_t>(k)] != 0 ? 1 : 0;
    for (int i = 1; i <= reach && i <= k; ++i)
      if ((feedback >> (i - 1)) & 1 && k - i < size && written_error[static_cast<std::size_t>(k - i)] != 0)
        ++flips;
    errors += flips % 2;
  }
  return errors;
}

}  // namespace

const PrecoderCost& DistanceResult::Cost(Precoder precoder) const {
  for (const PrecoderCost& cost : costs)
    if (cost.precoder == precoder) return cost;
  throw InputError("the distance figures have no precoder " + std::string(PrecoderName(precoder)));
}

DistanceResult MinimumDistance(const Target& target, int max_length) {
  if (max_length < 1) throw InputError("the error-event search length must be at least 1");
  DistanceResult result;
  result.dominant_events = EventSearch(target, max_length).Run();
  result.squared_minimum = result.dominant_events.front().squared_distance;
  result.matched_filter_bound = target.energy();
  result.searched_length = max_length;
  for (const Precoder precoder : kPrecoders) {
    if (PrecoderRefusal(target, precoder)) continue;
    const std::uint64_t feedback = Trellis(target, precoder).feedback();
    PrecoderCost cost;
    cost.precoder = precoder;
    for (const DistanceEvent& event : result.dominant_events) {
      const int errors = DataBitErrors(event.written_error, feedback);
      cost.data_bit_errors.push_back(errors);
      const auto weight = std::count_if(event.written_error.begin(), event.written_error.end(),
                                        [](std::int8_t e) { return e != 0; });
      // Both signs; each nonzero entry needs one particular written bit.
      cost.multiplicity += 2.0 * errors * std::ldexp(1.0, -static_cast<int>(weight));
    }
    result.costs.push_back(std::move(cost));
  }
  return result;
}

}  // namespace vorlund::lab
