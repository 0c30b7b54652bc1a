/*
 * Turns one group of lab settings into the data the views draw: the block with its error events,
 * the eye density, the levels, the thresholds and the response. The trellis comes first, since the
 * block and the eye waveform are both made from it. A change of settings reruns only the later
 * stages it affects, apart from the block, which is made anew each time.
 */
#include "labwindow/lab_model.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "labengine/errors.h"
#include "labengine/model/noise.h"
#include "labengine/model/sources.h"

namespace vorlund::labwindow {
namespace {

// The set drops repeated branch levels and sorts the rest, so front() and back() are the extremes
// EyeGridFor needs.
std::vector<double> NoiselessLevels(const lab::Trellis& trellis) {
  const std::set<double> levels(trellis.levels().begin(), trellis.levels().end());
  return {levels.begin(), levels.end()};
}

// Room above and below the noiseless extremes for the sinc overshoot and a good share of the noise.
EyeDensity EyeGridFor(const std::vector<double>& levels) {
  const double low = levels.front();
  const double high = levels.back();
  // Levels from -2 to 2 give a pad of 0.4 * 4 + 0.75 = 2.35, so the grid spans 4.35 down to -4.35.
  const double pad = 0.4 * (high - low) + 0.75;
  return EyeDensity(kEyeColumns, kEyeRows, high + pad, low - pad);
}

}  // namespace

LabModel::LabModel(const LabSettings& settings)
    : settings_(settings),
      trellis_(settings.target, settings.precoder),
      eye_(kEyeColumns, kEyeRows, 1.0, -1.0) {
  // The ±1 grid above only holds the place until this call sizes it from the target's levels.
  rebuildTarget();
  rebuildBlock();
  rebuildEyeTraces();
  rebuildEye();
}

std::vector<std::uint8_t> LabModel::BlockData(int run, int bits) {
  std::vector<std::uint8_t> data;
  data.reserve(static_cast<std::size_t>(bits));
  // A run below 1 counts as 1. If each run gave 40 bits, 100 bits from run 3 would take 40, 40 and
  // 20 from runs 3, 4 and 5.
  for (int press = std::max(run, 1); static_cast<int>(data.size()) < bits; ++press) {
    const auto run_bits = lab::WindowRunBits(static_cast<std::uint64_t>(press));
    const auto wanted = std::min<std::size_t>(run_bits.size(), static_cast<std::size_t>(bits) - data.size());
    data.insert(data.end(), run_bits.begin(), run_bits.begin() + static_cast<std::ptrdiff_t>(wanted));
  }
  return data;
}

double LabModel::sigma() const {
  return lab::SigmaFromSnr(settings_.snr_db, settings_.snr_definition, settings_.target);
}

// The stored choice stays untouched, so it applies again once a target allows the threshold
// detector.
lab::DetectorKind LabModel::detector() const {
  return threshold_available_ ? settings_.detector : lab::DetectorKind::kViterbi;
}

void LabModel::setSettings(const LabSettings& settings) {
  // The flags compare old with new, so they must be worked out before settings_ is overwritten.
  const bool target_changed = settings.target != settings_.target || settings.precoder != settings_.precoder;
  const bool eye_changed = target_changed || settings.seed != settings_.seed ||
                           settings.snr_db != settings_.snr_db ||
                           settings.snr_definition != settings_.snr_definition;
  const bool traces_changed = target_changed || settings.seed != settings_.seed;
  settings_ = settings;
  if (target_changed) rebuildTarget();
  rebuildBlock();
  if (traces_changed) rebuildEyeTraces();
  if (eye_changed) rebuildEye();
}

void LabModel::rebuildTarget() {
  trellis_ = lab::Trellis(settings_.target, settings_.precoder);
  threshold_available_ =
      !lab::VariantRefusal(settings_.target, {lab::DetectorKind::kThreshold, settings_.precoder});
  levels_ = NoiselessLevels(trellis_);
  thresholds_.clear();
  if (threshold_available_) thresholds_ = {-0.5, 0.5};
  response_ = lab::MagnitudeResponse(settings_.target, kResponsePoints);
  // This discards the folded density, so rebuildEye() must follow; setSettings() ensures it by
  // counting a target change as an eye change.
  eye_ = EyeGridFor(levels_);
}

void LabModel::rebuildBlock() {
  const std::vector<std::uint8_t> data = BlockData(settings_.run, settings_.block_bits);
  block_ = lab::MakeReadback(trellis_, data, sigma(), settings_.seed);
  const int gap = settings_.target.memory();
  // Cleared first, so a block without threshold decisions doesn't keep the previous block's
  // events.
  threshold_events_.clear();
  if (!block_.threshold_decisions.empty())
    threshold_events_ = lab::FindErrorEvents(block_.data, block_.threshold_decisions, gap);
  viterbi_events_ = lab::FindErrorEvents(block_.data, block_.viterbi_decisions, gap);
}

void LabModel::rebuildEyeTraces() {
  eye_traces_ = lab::EyeFolder(lab::MakeEyeWave(trellis_, settings_.seed));
}

void LabModel::rebuildEye() {
  eye_.clear();
  eye_.fold(eye_traces_, sigma());
}

}  // namespace vorlund::labwindow
