#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "labengine/chain/chain.h"
#include "labengine/detect/detectors.h"
#include "labengine/detect/events.h"
#include "labengine/model/snr.h"
#include "labengine/model/target.h"
#include "labengine/model/trellis.h"
#include "labengine/physical/chain.h"
#include "labengine/pictures/density_explorer.h"
#include "labengine/pictures/eye_density.h"
#include "labengine/pictures/head.h"
#include "labengine/pictures/pictures.h"
#include "labengine/pictures/response_nulls.h"
#include "labengine/pictures/trellis_paths.h"

namespace vorlund::lab {

// What the lab's controls set.
// The channel under the block, the eye and the trellis: samples that equal the target's plus white noise,
// or the Lorentzian head with its jitter and noise through the head's equalizer, at the head's density,
// jitter, taps and target, its head SNR the lab's SNR.
enum class LabChannel { kIdeal, kLorentzian };

struct LabSettings {
  LabChannel channel = LabChannel::kIdeal;
  Target target = Pr4();
  Precoder precoder = Precoder::kTarget;  // one that applies to the target
  double snr_db = 16.0;
  SnrDefinition snr_definition = SnrDefinition::kUnit;
  DetectorKind detector = DetectorKind::kViterbi;
  std::uint64_t seed = 1;
  int block_bits = 40;
  int run = 1;  // the main window's run whose bits the block starts with
  // The head and equalizer: the Lorentzian channel at this density (PW50 / T) and jitter (sigma_j / T), an
  // equalizer of this many taps designed towards this target ("pr4", "gpr5", a list).
  double density = 2.0;
  double jitter = 0.0;
  int equalizer_taps = kDefaultEqualizerTaps;
  std::string head_target = "pr4";
  double lms_step = kHeadLmsStep;  // mu of the head view's learning curve
  friend bool operator==(const LabSettings&, const LabSettings&) = default;
};

// The targets the head view designs towards and the density explorer compares, and the explorer's
// densities: the head view's range in its steps.
inline constexpr std::array<const char*, 6> kHeadTargets = {"pr4", "epr4", "e2pr4", "gpr3", "gpr4", "gpr5"};
inline constexpr double kLabMinDensity = 0.5;
inline constexpr double kLabMaxDensity = 4.0;
inline constexpr double kLabDensityStep = 0.1;
// The LMS steps offered: from a slow approach to past the bound of the fewest taps at any density.
inline constexpr double kMinLmsStep = 1e-4;
inline constexpr double kMaxLmsStep = 8.0;

// What the density explorer computes for these settings: the head's jitter, equalizer and SNR.
DensityExplorerParameters ExplorerParameters(const LabSettings& settings);

// Whether the head and equalizer's picture differs between the two settings.
bool HeadChanged(const LabSettings& a, const LabSettings& b);
// Whether the block, its trellis and the eye differ: on the ideal channel a change of anything but the
// head's settings, on the head's channel any change.
bool BlockChanged(const LabSettings& a, const LabSettings& b);

// The head's channel: the lab's SNR as head SNR on the Lorentzian channel, else the head view's own.
PhysicalParameters HeadChannel(const LabSettings& settings);

inline constexpr int kMinBlockBits = 8;
inline constexpr int kEyeColumns = 121;
inline constexpr int kEyeRows = 120;
inline constexpr int kResponsePoints = 257;

// Everything the views show for one setting, computed by the engine and afterwards only read: the block
// through the channel with its decisions and trellis, the eye's density, |H(f)| with its nulls.
struct LabPictures {
  LabSettings settings;
  // The channel of the settings: the ideal one at their target, precoder and SNR, or the Lorentzian head
  // with its design at the settings.
  std::shared_ptr<const Chain> chain;
  // The chain's: the settings' target and precoder, or the chain's designed target.
  Trellis trellis{Pr4(), Precoder::kTarget};
  // The chain's noise scale: of the settings' SNR under its definition, or the noise and jitter at the
  // chain's detector.
  double sigma = 0.0;
  bool threshold_available = false;
  ReadbackBlock block;
  ValueRange readback_range;  // the block's waveforms with room for their noise
  std::vector<ErrorEvent> threshold_events;
  std::vector<ErrorEvent> viterbi_events;
  std::vector<int> true_states;         // the trellis states of the written bits
  std::vector<PathSpan> viterbi_spans;  // where the decided path is apart from the true one
  EyeDensity eye{2, 2, 1.0, -1.0};
  std::vector<double> levels;      // every noiseless sample value, lowest first
  std::vector<double> thresholds;  // the slicer's; empty where the target has no threshold detector
  std::vector<double> response;    // |H(f)| at kResponsePoints frequencies from 0 to 1/(2T)
  std::vector<SpectrumNull> nulls;
  HeadPicture head;
  // The head picture is still to be computed (the worker's first frame): `head` holds nothing yet.
  bool head_pending = false;
  std::thread::id head_thread;  // the thread that computed `head`
  // FoM against density for kHeadTargets; null until the worker first computes it, and kept while a new
  // one for changed settings is computed (its parameters say which settings it shows).
  std::shared_ptr<const DensityExplorer> explorer;

  // The target simulated: the settings' on the ideal channel, the chain's designed one on the Lorentzian.
  const Target& target() const { return trellis.target(); }
  // Whether the block runs through the Lorentzian head.
  bool head_channel() const { return settings.channel == LabChannel::kLorentzian; }

  // The detector the controls chose, or the Viterbi where the threshold detector does not fit.
  DetectorKind detector() const { return threshold_available ? settings.detector : DetectorKind::kViterbi; }
};

// Computes the lab's pictures and keeps what a later setting can reuse: a new SNR alone redraws the block
// and refolds the eye's waveform instead of rebuilding 20,000 bits of it. No Qt here, so a benchmark can
// time an update and a worker thread can own one.
class LabModel {
 public:
  // kLater leaves the head picture (its design and LMS run) to the first setSettings, so a window can
  // show the rest at once and have a worker compute the head.
  enum class Head { kNow, kLater };
  explicit LabModel(const LabSettings& settings = {}, Head head = Head::kNow);

  const LabSettings& settings() const { return pictures_->settings; }
  // Recomputes what the change touches, and a head picture still pending. With `stale` given, gives up
  // between stages once it reads true, keeping the pictures it had, and returns false.
  bool setSettings(const LabSettings& settings, const std::atomic<bool>* stale = nullptr);
  std::shared_ptr<const LabPictures> pictures() const { return pictures_; }

  // Whether the pictures hold the density explorer of their settings. It is many designs, so it is left
  // out of the constructor and setSettings and computed here (at once when current), giving up like
  // setSettings; the worker runs it after the other pictures are shown.
  bool explorerCurrent() const;
  bool updateExplorer(const std::atomic<bool>* stale = nullptr);

  // The block's data bits: the main window's run, continued by the next run's bits beyond 40.
  static std::vector<std::uint8_t> BlockData(int run, int bits);

  const ReadbackBlock& block() const { return pictures_->block; }
  const EyeDensity& eye() const { return pictures_->eye; }

 private:
  // What the eye's waveform depends on. The ideal chain's noise over its sigma is the stream's normals
  // whatever the SNR, so there the target and precoder say it all; a head chain is compared by identity: a
  // new design, a new wave.
  struct TracesKey {
    Target target;
    Precoder precoder = Precoder::kTarget;
    std::uint64_t seed = 0;
    std::shared_ptr<const Chain> head_chain;
    friend bool operator==(const TracesKey&, const TracesKey&) = default;
  };
  static TracesKey TracesKeyOf(const LabPictures& pictures);

  void rebuildTraces(const TracesKey& key, const Chain& chain);

  std::shared_ptr<const LabPictures> pictures_;
  TracesKey traces_key_;
  EyeFolder traces_;
  double clean_low_ = 0.0;
  double clean_high_ = 0.0;
};

}  // namespace vorlund::lab
