/*
 * Computes each target's figure of merit over a range of densities and names the winner at each.
 * All parameters are checked first; then one design table per density extends the curves by one
 * point each. A caller can stop the work between densities through the stale flag. PresentRuns
 * splits a curve with gaps into stretches that can be drawn as unbroken lines.
 */
#include "labengine/pictures/density_explorer.h"

#include "labengine/errors.h"
#include "labengine/physical/design_table.h"

namespace vorlund::lab {

std::optional<DensityExplorer> ExploreDensities(const DensityExplorerParameters& parameters,
                                                const std::atomic<bool>* stale) {
  if (parameters.user_densities.empty()) throw InputError("no densities given");
  if (parameters.targets.empty()) throw InputError("no targets given");
  // One density per table confines a failed design to that density; at rate 1 the user and channel
  // densities are equal.
  const auto table_at = [&parameters](double density) {
    return DesignTableParameters{.user_densities = {density},
                                 .targets = parameters.targets,
                                 .rate = 1.0,
                                 .jitter = parameters.jitter,
                                 .head_snr_db = parameters.head_snr_db,
                                 .equalizer_taps = parameters.equalizer_taps};
  };
  for (const double density : parameters.user_densities)
    for (const TargetChoice& target : parameters.targets)
      CheckDesignParameters({.channel = {.density = density,
                                         .jitter = parameters.jitter,
                                         .head_snr_db = parameters.head_snr_db},
                             .equalizer_taps = parameters.equalizer_taps,
                             .target = target,
                             .delay = std::nullopt});

  DensityExplorer explorer;
  explorer.parameters = parameters;
  explorer.fom_db.assign(parameters.targets.size(), {});
  for (const double density : parameters.user_densities) {
    // Polled once per density, so a design already under way finishes first. Relaxed order is
    // enough because no other data is read on the strength of the flag. Stopping discards the
    // partial curves.
    if (stale != nullptr && stale->load(std::memory_order_relaxed)) return std::nullopt;
    std::vector<DesignRow> rows;
    try {
      rows = DesignTable(table_at(density));
    } catch (const InputError&) {
      // Checked above, so only the design itself failed here: every target's curve has a gap.
    }
    std::optional<std::size_t> best;
    for (std::size_t t = 0; t < parameters.targets.size(); ++t) {
      // The table holds a single density, so its row t belongs to target t.
      const std::optional<double> fom = rows.empty() ? std::nullopt : rows[t].design.fom_db;
      explorer.fom_db[t].push_back(fom);
      // The best target's last entry was pushed in this same pass, so both values are for this
      // density. The strict comparison leaves a tie with the earlier target.
      if (fom && (!best || *fom > *explorer.fom_db[*best].back())) best = t;
    }
    // Pushed even when no target has a value, which keeps winner aligned with the densities.
    explorer.winner.push_back(best);
  }
  return explorer;
}

// Each pair is a start and an end one past the last value: present, missing, present, present
// gives (0, 1) and (2, 4). An empty or wholly missing list gives no runs.
std::vector<std::pair<std::size_t, std::size_t>> PresentRuns(
    const std::vector<std::optional<double>>& values) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t i = 0; i < values.size();) {
    if (!values[i]) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < values.size() && values[end]) ++end;
    runs.emplace_back(i, end);
    i = end;
  }
  return runs;
}

}  // namespace vorlund::lab
