#include "labwindow/lab_model.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "labengine/errors.h"
#include "labengine/noise.h"
#include "labengine/sources.h"

namespace vorlund::labwindow {
namespace {

constexpr double kQuietSnrDb = 300.0;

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
  settings_ = settings;
  if (target_changed) rebuildTarget();
  rebuildBlock();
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
  // The engine's noise is additive and scales with σ: at kQuietSnrDb (σ = 1e-15) the traces are the
  // noiseless ones to far below a pixel, and their difference from the traces at σ = 1 is the noise.
  const lab::EyeDiagram quiet =
      lab::MakeEyeDiagram(settings_.target, settings_.precoder, kQuietSnrDb, settings_.seed);
  const lab::EyeDiagram unit = lab::MakeEyeDiagram(settings_.target, settings_.precoder, 0.0, settings_.seed);
  eye_points_per_trace_ = quiet.points_per_trace;
  eye_clean_ = quiet.values;
  eye_unit_noise_.resize(unit.values.size());
  for (std::size_t i = 0; i < unit.values.size(); ++i) eye_unit_noise_[i] = unit.values[i] - quiet.values[i];
  eye_values_.resize(eye_clean_.size());
}

void LabModel::rebuildEye() {
  const double sigma = lab::SigmaFromSnrDb(settings_.snr_db);
  for (std::size_t i = 0; i < eye_values_.size(); ++i)
    eye_values_[i] = eye_clean_[i] + sigma * eye_unit_noise_[i];
  eye_.clear();
  eye_.add(eye_values_, eye_points_per_trace_);
}

}  // namespace vorlund::labwindow
