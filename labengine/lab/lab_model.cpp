/*
 * Turns the lab's settings into one set of pictures and keeps that set in step as the settings
 * change. A chain is made from the settings, the trellis and target pictures are read from the
 * chain, and the block is run through both, so they must be built in that order. The eye is folded
 * from traces cached in the model, outside the set, under a key of their own. An update works on a
 * copy of the current set and swaps it in at the end, so a request that goes stale leaves the
 * published pictures as they were.
 */
#include "labengine/lab/lab_model.h"

#include <algorithm>

#include "labengine/chain/ideal_chain.h"
#include "labengine/model/grid.h"
#include "labengine/model/noise.h"
#include "labengine/model/sources.h"
#include "labengine/pictures/levels.h"
#include "labengine/sweep/sweep.h"

namespace vorlund::lab {
namespace {

// A null flag means the request cannot go stale. Relaxed order is enough because the flag is just
// a hint to stop and no other data is read on the strength of it.
bool Stale(const std::atomic<bool>* stale) {
  return stale != nullptr && stale->load(std::memory_order_relaxed);
}

DesignParameters HeadDesign(const LabSettings& s) {
  return {.channel = HeadChannel(s),
          .equalizer_taps = s.equalizer_taps,
          .target = ParseTargetChoice(s.head_target),
          .delay = std::nullopt};
}

// The settings' chain; on the Lorentzian channel with the head's design and the target's precoder, none for a
// generalized one.
std::shared_ptr<const Chain> MakeChain(const LabSettings& s) {
  if (s.channel == LabChannel::kIdeal)
    return std::make_shared<const IdealChain>(Trellis(s.target, s.precoder),
                                              SigmaFromSnr(s.snr_db, s.snr_definition, s.target));
  const DesignParameters design = HeadDesign(s);
  return std::make_shared<const PhysicalChain>(design, DefaultVariant(design.target));
}

// What the settings' chain depends on changed.
bool ChainChanged(const LabSettings& a, const LabSettings& b) {
  if (a.channel != b.channel) return true;
  // A change of SNR is caught here as well, since HeadChannel carries it on this channel.
  if (a.channel == LabChannel::kLorentzian) return HeadChanged(a, b);
  return a.target != b.target || a.precoder != b.precoder || a.snr_db != b.snr_db ||
         a.snr_definition != b.snr_definition;
}

// Reads the trellis from pictures.chain, so the chain must be in place before the call.
void SetTarget(LabPictures& pictures) {
  pictures.trellis = pictures.chain->trellis();
  const Target& target = pictures.trellis.target();
  // A chain that refuses the slicer gets no thresholds, and the empty list is what marks the
  // threshold detector as unavailable.
  pictures.thresholds =
      pictures.chain->SlicerRefusal() ? std::vector<double>() : SlicerThresholds(pictures.trellis);
  pictures.threshold_available = !pictures.thresholds.empty();
  pictures.levels = NoiselessLevels(pictures.trellis);
  pictures.response = MagnitudeResponse(target, kResponsePoints);
  pictures.nulls = SpectrumNulls(target);
}

// Needs the chain and the trellis of the same settings, so it runs after SetTarget whenever the
// target changed.
void SetBlock(LabPictures& pictures) {
  const LabSettings& s = pictures.settings;
  ReadbackBlock& block = pictures.block;
  const std::vector<std::uint8_t> data = LabModel::BlockData(s.run, s.block_bits);
  pictures.sigma = pictures.chain->noise_sigma();
  block = MakeReadback(*pictures.chain, data, s.seed);
  // Wrong bits separated by no more correct bits than the target's memory belong to one event.
  const int gap = pictures.trellis.target().memory();
  // The set may be a copy of an earlier one, whose events would otherwise remain when this chain
  // makes no threshold decisions.
  pictures.threshold_events.clear();
  if (!block.threshold_decisions.empty())
    pictures.threshold_events = FindErrorEvents(block.data, block.threshold_decisions, gap);
  pictures.viterbi_events = FindErrorEvents(block.data, block.viterbi_decisions, gap);
  pictures.true_states = StatesAlong(block.written, pictures.trellis);
  pictures.viterbi_spans = DivergentSpans(pictures.true_states, block.trellis.decided_states());
  // The iterators are dereferenced at once, so the clean wave must hold at least one sample.
  const auto [low, high] = std::minmax_element(block.clean_wave.begin(), block.clean_wave.end());
  pictures.readback_range = WaveRangeFor(*low, *high, block.sigma);
}

void SetHead(LabPictures& pictures) {
  const LabSettings& s = pictures.settings;
  pictures.head = MakeHeadPicture(HeadDesign(s), s.lms_step);
  pictures.head_pending = false;
  pictures.head_thread = std::this_thread::get_id();
}

}  // namespace

// The SNR enters the head's parameters on the Lorentzian channel alone. Elsewhere head_snr_db
// keeps its default, so moving the SNR there does not count as a change of the head.
PhysicalParameters HeadChannel(const LabSettings& s) {
  PhysicalParameters channel{.density = s.density, .jitter = s.jitter};
  if (s.channel == LabChannel::kLorentzian) channel.head_snr_db = s.snr_db;
  return channel;
}

bool HeadChanged(const LabSettings& a, const LabSettings& b) {
  return !(HeadChannel(a) == HeadChannel(b)) || a.equalizer_taps != b.equalizer_taps ||
         a.head_target != b.head_target || a.lms_step != b.lms_step;
}

// Two settings that differ in density alone give false on the ideal channel and true on the
// Lorentzian one.
bool BlockChanged(const LabSettings& a, const LabSettings& b) {
  // On the head's channel the block runs through the head's design.
  if (a.channel == LabChannel::kLorentzian || b.channel == LabChannel::kLorentzian) return !(a == b);
  // Compared whole but for the head's part, so a setting added later counts as changing the block.
  LabSettings b_with_heads_of_a = b;
  b_with_heads_of_a.density = a.density;
  b_with_heads_of_a.jitter = a.jitter;
  b_with_heads_of_a.equalizer_taps = a.equalizer_taps;
  b_with_heads_of_a.head_target = a.head_target;
  b_with_heads_of_a.lms_step = a.lms_step;
  return !(a == b_with_heads_of_a);
}

// explorerCurrent compares this whole result, so what is read here decides when an exploration is
// out of date: jitter, equalizer taps and, on the Lorentzian channel, the SNR. The settings' own
// density plays no part, as a fixed grid of densities is explored.
DensityExplorerParameters ExplorerParameters(const LabSettings& settings) {
  DensityExplorerParameters parameters;
  parameters.user_densities =
      GridValues({.start = kLabMinDensity, .step = kLabDensityStep, .stop = kLabMaxDensity});
  for (const char* name : kHeadTargets) parameters.targets.push_back(ParseTargetChoice(name));
  parameters.jitter = settings.jitter;
  parameters.head_snr_db = HeadChannel(settings).head_snr_db;
  parameters.equalizer_taps = settings.equalizer_taps;
  return parameters;
}

LabModel::LabModel(const LabSettings& settings, Head head) {
  auto first = std::make_shared<LabPictures>();
  first->settings = settings;
  first->chain = MakeChain(settings);
  SetTarget(*first);
  SetBlock(*first);
  // A head put off here is made by the next setSettings that completes, even one with unchanged
  // settings.
  if (head == Head::kNow)
    SetHead(*first);
  else
    first->head_pending = true;
  // Must come before the range is taken, because it sets clean_low_ and clean_high_.
  rebuildTraces(TracesKeyOf(*first), *first->chain);
  const ValueRange range = WaveRangeFor(clean_low_, clean_high_, first->sigma);
  first->eye = EyeDensity(kEyeColumns, kEyeRows, range.top, range.bottom);
  first->eye.fold(traces_, first->sigma);
  pictures_ = std::move(first);
}

// Joins the bits of successive runs, starting at `run` (anything below 1 counts as 1), and cuts
// the last to fit. If runs had 100 bits, a request for 250 starting at run 3 would take all of
// runs 3 and 4 and 50 bits of run 5. Each run must yield at least one bit for the loop to end.
std::vector<std::uint8_t> LabModel::BlockData(int run, int bits) {
  std::vector<std::uint8_t> data;
  data.reserve(static_cast<std::size_t>(bits));
  for (int press = std::max(run, 1); static_cast<int>(data.size()) < bits; ++press) {
    const auto run_bits = WindowRunBits(static_cast<std::uint64_t>(press));
    const auto wanted = std::min<std::size_t>(run_bits.size(), static_cast<std::size_t>(bits) - data.size());
    data.insert(data.end(), run_bits.begin(), run_bits.begin() + static_cast<std::ptrdiff_t>(wanted));
  }
  return data;
}

// Names what the noiseless waveform depends on. The SNR is left out on the ideal channel, so a new
// noise level there refolds the same traces; on the head's channel the chain itself is part of the
// key.
LabModel::TracesKey LabModel::TracesKeyOf(const LabPictures& pictures) {
  const LabSettings& s = pictures.settings;
  return {s.target, s.precoder, s.seed, pictures.head_channel() ? pictures.chain : nullptr};
}

void LabModel::rebuildTraces(const TracesKey& key, const Chain& chain) {
  const EyeWave wave = MakeEyeWave(chain, key.seed);
  const auto [low, high] = std::minmax_element(wave.clean.begin(), wave.clean.end());
  clean_low_ = *low;
  clean_high_ = *high;
  traces_ = EyeFolder(wave);
  traces_key_ = key;
}

// Returns true once the pictures match the settings, and false if the request went stale first,
// with pictures_ unchanged.
bool LabModel::setSettings(const LabSettings& settings, const std::atomic<bool>* stale) {
  // Refers into the current set, so it must not be used after pictures_ is replaced.
  const LabSettings& old = pictures_->settings;
  const bool head_pending = pictures_->head_pending;
  if (settings == old && !head_pending) return true;
  const bool physical = settings.channel == LabChannel::kLorentzian;
  // Head settings affect the chain on the Lorentzian channel alone; on the ideal one they lead to
  // a new head picture but leave the target and the eye as they are.
  const bool design_changed = settings.channel != old.channel || (physical && HeadChanged(settings, old));
  const bool target_changed =
      design_changed || settings.target != old.target || settings.precoder != old.precoder;
  const bool eye_changed = target_changed || settings.seed != old.seed || settings.snr_db != old.snr_db ||
                           settings.snr_definition != old.snr_definition;
  // Parts not rebuilt below, such as the explorer, are carried over from the current set.
  auto next = std::make_shared<LabPictures>(*pictures_);
  next->settings = settings;
  if (ChainChanged(settings, old)) next->chain = MakeChain(settings);
  if (target_changed) SetTarget(*next);
  SetBlock(*next);
  if (HeadChanged(settings, old) || head_pending) SetHead(*next);
  if (eye_changed) {
    const TracesKey key = TracesKeyOf(*next);
    if (Stale(stale)) return false;
    // A waveform built for a request that then went stale still serves the next one with the same key.
    if (!(key == traces_key_)) rebuildTraces(key, *next->chain);
    if (Stale(stale)) return false;
    // The range depends on the new sigma as well as on the traces, so the density grid is made
    // anew even when the traces are reused.
    const ValueRange range = WaveRangeFor(clean_low_, clean_high_, next->sigma);
    next->eye = EyeDensity(kEyeColumns, kEyeRows, range.top, range.bottom);
    next->eye.fold(traces_, next->sigma);
  }
  if (Stale(stale)) return false;
  pictures_ = std::move(next);
  return true;
}

// setSettings carries an explorer over without checking it, so having one is not enough: its
// parameters must match those of the present settings.
bool LabModel::explorerCurrent() const {
  return pictures_->explorer && pictures_->explorer->parameters == ExplorerParameters(pictures_->settings);
}

bool LabModel::updateExplorer(const std::atomic<bool>* stale) {
  if (explorerCurrent()) return true;
  std::optional<DensityExplorer> explorer = ExploreDensities(ExplorerParameters(pictures_->settings), stale);
  // An exploration that yields nothing leaves the current set, with any older explorer, in place.
  if (!explorer) return false;
  auto next = std::make_shared<LabPictures>(*pictures_);
  next->explorer = std::make_shared<const DensityExplorer>(std::move(*explorer));
  pictures_ = std::move(next);
  return true;
}

}  // namespace vorlund::lab
