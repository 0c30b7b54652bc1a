#include "labwindow/lab_model.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "labengine/errors.h"
#include "labengine/model/noise.h"
#include "labengine/model/sources.h"

namespace vorlund::labwindow {
namespace {

bool ThresholdFits(const lab::Target& target, bool precoder) {
  try {
    lab::CheckVariant(target, lab::Variant{lab::DetectorKind::kThreshold, precoder});
    return true;
  } catch (const lab::InputError&) {
    return false;
  }
}

std::vector<double> NoiselessLevels(const lab::Target& target) {
  std::set<int> levels;
  const int taps = static_cast<int>(target.coefficients.size());
  for (int bits = 0; bits < (1 << taps); ++bits) {
    int sum = 0;
    for (int i = 0; i < taps; ++i)
      if ((bits >> i) & 1) sum += target.coefficients[static_cast<std::size_t>(i)];
    levels.insert(sum);
  }
  return {levels.begin(), levels.end()};
}

// Room above and below the noiseless extremes for the sinc overshoot and a good share of the noise.
EyeDensity EyeGridFor(const std::vector<double>& levels) {
  const double low = levels.front();
  const double high = levels.back();
  const double pad = 0.4 * (high - low) + 0.75;
  return EyeDensity(kEyeColumns, kEyeRows, high + pad, low - pad);
}

}  // namespace

LabModel::LabModel(const LabSettings& settings)
    : settings_(settings), eye_(kEyeColumns, kEyeRows, 1.0, -1.0) {
  rebuildTarget();
  rebuildBlock();
  rebuildEyeTraces();
  rebuildEye();
}

std::vector<std::uint8_t> LabModel::BlockData(int run, int bits) {
  std::vector<std::uint8_t> data;
  data.reserve(static_cast<std::size_t>(bits));
  for (int press = std::max(run, 1); static_cast<int>(data.size()) < bits; ++press) {
    const auto run_bits = lab::WindowRunBits(static_cast<std::uint64_t>(press));
    const auto wanted = std::min<std::size_t>(run_bits.size(), static_cast<std::size_t>(bits) - data.size());
    data.insert(data.end(), run_bits.begin(), run_bits.begin() + static_cast<std::ptrdiff_t>(wanted));
  }
  return data;
}

lab::DetectorKind LabModel::detector() const {
  return threshold_available_ ? settings_.detector : lab::DetectorKind::kViterbi;
}

void LabModel::setSettings(const LabSettings& settings) {
  const bool target_changed = settings.target != settings_.target || settings.precoder != settings_.precoder;
  const bool eye_changed =
      target_changed || settings.seed != settings_.seed || settings.snr_db != settings_.snr_db;
  const bool traces_changed = target_changed || settings.seed != settings_.seed;
  settings_ = settings;
  if (target_changed) rebuildTarget();
  rebuildBlock();
  if (traces_changed) rebuildEyeTraces();
  if (eye_changed) rebuildEye();
}

void LabModel::rebuildTarget() {
  threshold_available_ = ThresholdFits(settings_.target, settings_.precoder);
  levels_ = NoiselessLevels(settings_.target);
  thresholds_.clear();
  if (threshold_available_) thresholds_ = {-0.5, 0.5};
  response_ = lab::MagnitudeResponse(settings_.target, kResponsePoints);
  eye_ = EyeGridFor(levels_);
}

void LabModel::rebuildBlock() {
  const std::vector<std::uint8_t> data = BlockData(settings_.run, settings_.block_bits);
  block_ = lab::MakeReadback(settings_.target, settings_.precoder, data, settings_.snr_db, settings_.seed);
  const int gap = settings_.target.memory();
  threshold_events_.clear();
  if (!block_.threshold_decisions.empty())
    threshold_events_ = lab::FindErrorEvents(block_.data, block_.threshold_decisions, gap);
  viterbi_events_ = lab::FindErrorEvents(block_.data, block_.viterbi_decisions, gap);
}

void LabModel::rebuildEyeTraces() {
  eye_traces_ = lab::EyeFolder(lab::MakeEyeWave(settings_.target, settings_.precoder, settings_.seed));
}

void LabModel::rebuildEye() {
  eye_.clear();
  eye_.fold(eye_traces_, lab::SigmaFromSnrDb(settings_.snr_db));
}

}  // namespace vorlund::labwindow
