/*
 * Builds a grid of equalizer designs and renders it as text, CSV or JSON. DesignTable turns each
 * pair of user density and target into channel parameters, checks the whole grid, and only then
 * runs the designs. Its rows go through density by density with the targets in their given order
 * inside each. FormatDesignTable picks a renderer by name, and the renderers share small helpers
 * for numbers, coefficient lists and missing values.
 */
#include "labengine/physical/design_table.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "labengine/errors.h"
#include "labengine/model/snr.h"

namespace vorlund::lab {

namespace {

// Used by the text and JSON forms, so both explain their figures in the same words; the CSV form
// carries no definitions, which leaves its first line as the column names.
std::vector<std::string> Definitions() {
  return {
      "head SNR = " + std::string(kHeadSnrFormula) + ", Et the energy of one transition's response",
      "MSE = E[(z_k - sum_j g_j x_{k-d-j})^2] for equiprobable +-1 symbols, from the channel's statistics "
      "(no simulation)",
      "detector SNR = 10 log10(sum g_j^2 / MSE); FoM = 10 log10(d2min / (4 MSE)), d2min of g for +-1 symbols",
  };
}

// The format must take exactly one double. The default gives at most 13 characters, as in
// -1.23457e-308, so 32 bytes hold it; snprintf would cut a longer result, not overrun the buffer.
std::string Number(double value, const char* format = "%.6g") {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The separator goes only between values, so an empty list gives an empty string and 1, 0, -1 with
// a space gives "1 0 -1".
std::string Coefficients(const std::vector<double>& values, const char* separator) {
  std::string text;
  // Appended piece by piece: GCC 12 at -O3 misreads `const char* + std::string` as an overlapping copy.
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += separator;
    text += Number(values[i], "%.4g");
  }
  return text;
}

// Tests presence, not value: a figure of merit of exactly 0 dB still prints as a number, and only
// an absent one becomes the placeholder.
std::string Optional(const std::optional<double>& value, const char* format, const char* missing) {
  return value ? Number(*value, format) : std::string(missing);
}

std::string Text(const DesignTableParameters& parameters, const std::vector<DesignRow>& rows) {
  std::string text;
  for (const std::string& line : Definitions()) text += "# " + line + "\n";
  text += "# rate " + Number(parameters.rate) + ", head SNR " + Number(parameters.head_snr_db) +
          " dB, jitter " + Number(parameters.jitter) + " T, " + std::to_string(parameters.equalizer_taps) +
          " equalizer taps\n";
  char line[256];
  // The column widths here repeat those of the row format in the loop below; change both together
  // or the headings drift off their figures.
  std::snprintf(line, sizeof line, "%-6s %-6s %-8s %5s %8s %9s %9s %9s %9s %7s %7s  %s\n", "Du", "Dc",
                "target", "delay", "FoM_dB", "MSE", "ISI", "jitter", "noise", "SNR_dB", "d2min", "g");
  text += line;
  for (const DesignRow& row : rows) {
    const Design& d = row.design;
    // The temporary strings behind the c_str() calls live until the end of this full expression,
    // so their pointers stay valid while snprintf reads them.
    std::snprintf(line, sizeof line, "%-6.3g %-6.3g %-8s %5d %8s %9.3e %9.3e %9.3e %9.3e %7.2f %7s  %s\n",
                  row.user_density, row.parameters.channel.density, row.parameters.target.name.c_str(),
                  d.delay, Optional(d.fom_db, "%.2f", "-").c_str(), d.mse, d.interference_mse, d.jitter_mse,
                  d.noise_mse, d.detector_snr_db, Optional(d.squared_distance, "%.4g", "-").c_str(),
                  Coefficients(d.target, " ").c_str());
    text += line;
  }
  return text;
}

std::string Csv(const std::vector<DesignRow>& rows) {
  std::string text =
      "user_density,channel_density,target,delay,fom_db,mse,interference_mse,jitter_mse,noise_mse,"
      "detector_snr_db,squared_distance,coefficients\n";
  for (const DesignRow& row : rows) {
    const Design& d = row.design;
    // The field order must follow the header line above. Missing figures become empty fields,
    // which keeps the column count fixed, and the coefficients are joined by spaces so that they
    // stay within one comma-separated field.
    text += Number(row.user_density) + "," + Number(row.parameters.channel.density) + "," +
            row.parameters.target.name + "," + std::to_string(d.delay) + "," +
            Optional(d.fom_db, "%.6g", "") + "," + Number(d.mse) + "," + Number(d.interference_mse) + "," +
            Number(d.jitter_mse) + "," + Number(d.noise_mse) + "," + Number(d.detector_snr_db) + "," +
            Optional(d.squared_distance, "%.6g", "") + "," + Coefficients(d.target, " ") + "\n";
  }
  return text;
}

std::string Json(const DesignTableParameters& parameters, const std::vector<DesignRow>& rows) {
  using nlohmann::json;
  json definitions = json::array();
  for (const std::string& line : Definitions()) definitions.push_back(line);
  json out = {{"definitions", definitions},
              {"rate", parameters.rate},
              {"head_snr_db", parameters.head_snr_db},
              {"jitter", parameters.jitter},
              {"equalizer_taps", parameters.equalizer_taps},
              {"designs", json::array()}};
  for (const DesignRow& row : rows) {
    const Design& d = row.design;
    // A braced list of pairs that each start with a string becomes a JSON object. Missing figures
    // are written as null, so a reader finds the same keys in each design. The default json type
    // sorts its keys, so the output does not follow the order written here.
    out["designs"].push_back(
        {{"user_density", row.user_density},
         {"channel_density", row.parameters.channel.density},
         {"target", row.parameters.target.name},
         {"generalized", row.parameters.target.generalized()},
         {"delay", d.delay},
         {"fom_db", d.fom_db ? json(*d.fom_db) : json(nullptr)},
         {"mse", d.mse},
         {"interference_mse", d.interference_mse},
         {"jitter_mse", d.jitter_mse},
         {"noise_mse", d.noise_mse},
         {"detector_snr_db", d.detector_snr_db},
         {"squared_distance", d.squared_distance ? json(*d.squared_distance) : json(nullptr)},
         {"coefficients", d.target},
         {"equalizer", d.equalizer}});
  }
  return out.dump(2) + "\n";
}

}  // namespace

// Gives one row per density and target, so 3 densities and 2 targets make 6 rows. The channel
// density is the user density over the rate: 2 at rate 0.8 runs the channel at 2.5.
std::vector<DesignRow> DesignTable(const DesignTableParameters& parameters) {
  if (parameters.user_densities.empty()) throw InputError("no densities given");
  if (parameters.targets.empty()) throw InputError("no targets given");
  // Written as a negated range so that a NaN rate, for which both comparisons are false, is
  // refused too.
  if (!(parameters.rate > 0.0 && parameters.rate <= 1.0))
    throw InputError("the code rate must lie in (0, 1]");
  std::vector<DesignParameters> designs;
  std::vector<double> densities;
  for (const double user_density : parameters.user_densities) {
    // NaN needs its own test because the comparison with zero below is false for it.
    if (std::isnan(user_density)) throw InputError("a density is not a number");
    if (user_density <= 0.0) throw InputError("a density must be positive");
    for (const TargetChoice& target : parameters.targets) {
      // The delay is left open, so each design searches for its own best one.
      designs.push_back({.channel = {.density = user_density / parameters.rate,
                                     .jitter = parameters.jitter,
                                     .head_snr_db = parameters.head_snr_db},
                         .equalizer_taps = parameters.equalizer_taps,
                         .target = target,
                         .delay = std::nullopt});
      densities.push_back(user_density);
      // Checking while the list is built means a bad last pair is refused before time goes into
      // designing the first.
      CheckDesignParameters(designs.back());
    }
  }
  std::vector<DesignRow> rows;
  // The two lists were filled in step, so index i pairs each design with the user density it came
  // from, with no need to multiply the rate back in.
  for (std::size_t i = 0; i < designs.size(); ++i)
    rows.push_back({densities[i], designs[i], DesignEqualizer(designs[i])});
  return rows;
}

// The name must match exactly, so "CSV" is refused. The rows are taken as given: the parameters
// only supply the heading figures of the text and JSON forms and are not compared with them.
std::string FormatDesignTable(const DesignTableParameters& parameters, const std::vector<DesignRow>& rows,
                              std::string_view format) {
  if (format == "text") return Text(parameters, rows);
  if (format == "csv") return Csv(rows);
  if (format == "json") return Json(parameters, rows);
  throw InputError("unknown format '" + std::string(format) + "': text, csv or json");
}

}  // namespace vorlund::lab
