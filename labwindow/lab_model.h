#pragma once

#include <cstdint>
#include <vector>

#include "labengine/detect/detectors.h"
#include "labengine/detect/events.h"
#include "labengine/model/snr.h"
#include "labengine/model/target.h"
#include "labengine/model/trellis.h"
#include "labengine/pictures/pictures.h"
#include "labwindow/eye_density.h"

namespace vorlund::labwindow {

// What the lab's controls set.
struct LabSettings {
  lab::Target target = lab::Pr4();
  lab::Precoder precoder = lab::Precoder::kTarget;  // one that applies to the target
  double snr_db = 16.0;
  lab::SnrDefinition snr_definition = lab::SnrDefinition::kUnit;
  lab::DetectorKind detector = lab::DetectorKind::kViterbi;
  std::uint64_t seed = 1;
  int block_bits = 40;
  int run = 1;  // the main window's run whose bits the block starts with
  friend bool operator==(const LabSettings&, const LabSettings&) = default;
};

inline constexpr int kMinBlockBits = 8;
inline constexpr int kEyeColumns = 121;
inline constexpr int kEyeRows = 120;

// The pictures of the lab for one setting, computed by the engine: the block through the channel with
// its decisions and trellis, the eye's density, |H(f)|. No Qt here, so a benchmark can time an update.
class LabModel {
 public:
  explicit LabModel(const LabSettings& settings = {});

  const LabSettings& settings() const { return settings_; }
  const lab::Trellis& trellis() const { return trellis_; }
  double sigma() const;  // of the SNR under its definition
  // Recomputes what the change touches; a new SNR alone redraws the block and the eye.
  void setSettings(const LabSettings& settings);

  // The block's data bits: the main window's run, continued by the next run's bits beyond 40.
  static std::vector<std::uint8_t> BlockData(int run, int bits);

  bool thresholdAvailable() const { return threshold_available_; }
  // The detector the controls chose, or the Viterbi where the threshold detector does not fit.
  lab::DetectorKind detector() const;

  const lab::ReadbackBlock& block() const { return block_; }
  const std::vector<lab::ErrorEvent>& thresholdEvents() const { return threshold_events_; }
  const std::vector<lab::ErrorEvent>& viterbiEvents() const { return viterbi_events_; }
  const EyeDensity& eye() const { return eye_; }
  // Every noiseless sample value the target can give, lowest first.
  const std::vector<double>& levels() const { return levels_; }
  // The slicer's thresholds; empty where the target has no threshold detector.
  const std::vector<double>& thresholds() const { return thresholds_; }
  // |H(f)| at evenly spaced frequencies from 0 to 1/(2T).
  const std::vector<double>& response() const { return response_; }

 private:
  void rebuildTarget();
  void rebuildBlock();
  void rebuildEyeTraces();
  void rebuildEye();

  LabSettings settings_;
  lab::Trellis trellis_;
  bool threshold_available_ = false;
  lab::ReadbackBlock block_;
  std::vector<lab::ErrorEvent> threshold_events_;
  std::vector<lab::ErrorEvent> viterbi_events_;
  EyeDensity eye_;
  // The eye's noiseless waveform and its noise at σ = 1, so an SNR step only folds them at the new σ
  // instead of rebuilding 20,000 bits of waveform.
  lab::EyeFolder eye_traces_;
  std::vector<double> levels_;
  std::vector<double> thresholds_;
  std::vector<double> response_;
};

inline constexpr int kResponsePoints = 257;

}  // namespace vorlund::labwindow
