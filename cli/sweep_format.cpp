/*
 * Converts sweep results to JSON and CSV, and reads the JSON form back. SweepToJson and
 * SweepFromJson split the work into parameters, points and, for writing, distances. Figures that
 * follow from others, such as error rates, intervals and minimum distances, are written for
 * readers of the file but ignored on reading, where sigma is computed anew from the parameters.
 * CSV is an export with no reader here. Malformed input leaves the reading functions as an
 * exception, so a caller receives a complete result or none.
 */
#include "cli/sweep_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "labengine/detect/distance.h"
#include "labengine/errors.h"
#include "labengine/model/snr.h"

namespace lab = vorlund::lab;
using nlohmann::json;

namespace {

// Shared by both formats, so JSON and CSV list the same number of events for a point.
constexpr std::size_t kFrequentEvents = 5;

// Serves both directions, so a name that is written can also be read. A new way for a point to end
// needs an entry here, and changing a name makes existing files unreadable.
const std::pair<lab::PointEnd, const char*> kEnds[] = {{lab::PointEnd::kErrorTarget, "error-target"},
                                                       {lab::PointEnd::kBitLimit, "bit-limit"},
                                                       {lab::PointEnd::kCancelled, "stopped"}};

const char* EndName(lab::PointEnd end) {
  for (const auto& [value, name] : kEnds)
    if (value == end) return name;
  // Reached for a value absent from the table. EndFromName rejects this text, so a file holding it
  // would not load.
  return "?";
}

lab::PointEnd EndFromName(const std::string& name) {
  for (const auto& [value, text] : kEnds)
    if (name == text) return value;
  // An unknown name is refused instead of being mapped to a default, which would misstate why the
  // point ended.
  throw std::runtime_error("unknown point end \"" + name + "\"");
}

// A whole number as an integer ("2", as integer targets always wrote), others as doubles.
json Number(double value) {
  constexpr double kExact = 9007199254740992.0;  // 2^53
  // Below 2^53 a whole double converts to an integer exactly: 2.0 is written as 2, while 0.5 stays
  // a double. Infinity fails the size test and NaN the equality test, so neither reaches the
  // integer cast, which would be undefined for them.
  if (value == std::round(value) && std::abs(value) < kExact) return static_cast<std::int64_t>(value);
  return value;
}

json Numbers(const std::vector<double>& values) {
  json list = json::array();
  for (const double value : values) list.push_back(Number(value));
  return list;
}

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  // Wraps the text in quotes and doubles the quotes inside it: a"b,c becomes "a""b,c". Text
  // without special characters was returned unchanged above.
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// Writes the members that ParametersFromJson needs, plus the SNR formula, which is there for
// people and is not read back. Variants are stored by name, so VariantName and ParseVariant have
// to agree.
json ParametersToJson(const lab::SweepParameters& p) {
  json variants = json::array();
  for (const lab::Variant& v : p.variants) variants.push_back(lab::VariantName(v));
  return {{"target", {{"name", p.target.name}, {"coefficients", Numbers(p.target.coefficients)}}},
          {"snr_db", p.snr_db},
          {"snr_definition", lab::SnrDefinitionName(p.snr_definition)},
          {"snr_formula", lab::SnrDefinitionFormula(p.snr_definition)},
          {"variants", variants},
          {"seed", p.seed},
          {"min_errors", p.min_errors},
          {"max_bits", p.max_bits},
          {"chunk_bits", p.chunk_bits}};
}

// Missing members make at() throw and wrong types make get() throw, so a damaged file cannot pass
// with silent defaults. The SNR definition is the one member allowed to be absent.
lab::SweepParameters ParametersFromJson(const json& j) {
  const json& target = j.at("target");
  std::vector<lab::Variant> variants;
  for (const json& v : j.at("variants")) variants.push_back(lab::ParseVariant(v.get<std::string>()));
  // Every member named, so none comes from a default.
  // Results written before SNR definitions were named used the unit one.
  const lab::SnrDefinition definition =
      j.contains("snr_definition") ? lab::ParseSnrDefinition(j.at("snr_definition").get<std::string>())
                                   : lab::SnrDefinition::kUnit;
  lab::SweepParameters p{.target = lab::MakeTarget(target.at("coefficients").get<std::vector<double>>(),
                                                   target.at("name").get<std::string>()),
                         .snr_db = j.at("snr_db").get<std::vector<double>>(),
                         .snr_definition = definition,
                         .variants = std::move(variants),
                         .seed = j.at("seed").get<std::uint64_t>(),
                         .min_errors = j.at("min_errors").get<std::uint64_t>(),
                         .max_bits = j.at("max_bits").get<std::uint64_t>(),
                         .chunk_bits = j.at("chunk_bits").get<std::uint64_t>()};
  // Runs once all members are filled, so values from a file are checked before any point is read
  // or sigma is computed from them.
  lab::CheckSweepParameters(p);
  return p;
}

// Uses a list of objects because it keeps the order it is given; an object keyed by pattern would
// be sorted by name.
json EventsToJson(const std::vector<std::pair<std::string, std::uint64_t>>& events) {
  json list = json::array();
  for (const auto& [pattern, count] : events) list.push_back({{"pattern", pattern}, {"count", count}});
  return list;
}

// The counts, histogram, examples, variant and end are what PointFromJson takes back. The detector
// and precoder names, rate, interval, sigma, d2min and frequent events repeat or derive from other
// data, so editing them in a file changes nothing on reading. d2min depends on the target alone
// and is the same for all points of a sweep.
json PointToJson(const lab::PointResult& point, const lab::DistanceResult& distance) {
  const lab::Interval interval = point.confidence();
  json examples = json::array();
  for (const lab::ErrorEvent& e : point.examples)
    examples.push_back({{"start", e.start}, {"pattern", lab::PatternText(e.pattern)}});
  return {{"snr_db", point.snr_db},
          {"sigma", point.sigma},
          {"variant", lab::VariantName(point.variant)},
          {"detector", lab::DetectorName(point.variant.detector)},
          {"precoder", lab::PrecoderName(point.variant.precoder)},
          {"bits", point.bits},
          {"bit_errors", point.bit_errors},
          {"ber", point.ber()},
          {"confidence_95", {{"lower", interval.lower}, {"upper", interval.upper}}},
          {"d2min", Number(distance.squared_minimum)},
          {"frequent_events", EventsToJson(point.histogram.MostFrequent(kFrequentEvents))},
          {"chunks", point.chunks},
          {"end", EndName(point.end)},
          {"histogram",
           {{"counts", point.histogram.counts},
            {"longer_events", point.histogram.longer_events},
            {"events", point.histogram.events}}},
          {"examples", examples}};
}

// Rebuilds a point from its counts and leaves sigma for SweepFromJson to fill, because that needs
// the sweep's target and SNR definition.
lab::PointResult PointFromJson(const json& j) {
  lab::PointResult point;
  point.snr_db = j.at("snr_db").get<double>();  // sigma comes from the parameters, not from the file
  point.variant = lab::ParseVariant(j.at("variant").get<std::string>());
  point.bits = j.at("bits").get<std::uint64_t>();
  point.bit_errors = j.at("bit_errors").get<std::uint64_t>();
  // A rate above 1 is impossible, so such counts are refused. A point with zero bits and zero
  // errors passes.
  if (point.bit_errors > point.bits) throw std::runtime_error("a point has more errors than bits");
  point.chunks = j.at("chunks").get<std::uint64_t>();
  point.end = EndFromName(j.at("end").get<std::string>());
  const json& histogram = j.at("histogram");
  point.histogram.counts = histogram.at("counts").get<std::map<std::string, std::uint64_t>>();
  point.histogram.longer_events = histogram.at("longer_events").get<std::uint64_t>();
  point.histogram.events = histogram.at("events").get<std::uint64_t>();
  for (const json& e : j.at("examples"))
    point.examples.push_back(
        {e.at("start").get<std::uint64_t>(), lab::ParsePatternText(e.at("pattern").get<std::string>())});
  return point;
}

// Gives one entry per precoder that some variant of the sweep uses, in the order of d.costs. The
// distance figures are the same in all entries; the multiplicity and the data bit errors belong to
// the precoder.
json DistanceToJson(const lab::SweepParameters& p, const lab::DistanceResult& d) {
  json list = json::array();
  for (const lab::PrecoderCost& cost : d.costs) {
    bool used = false;
    for (const lab::Variant& v : p.variants) used |= v.precoder == cost.precoder;
    if (!used) continue;
    json events = json::array();
    // The costs run parallel to the dominant events: data_bit_errors[i] belongs to
    // dominant_events[i], so both lists must have the same length and order.
    for (std::size_t i = 0; i < d.dominant_events.size(); ++i)
      events.push_back({{"written_error", lab::PatternText(d.dominant_events[i].written_error)},
                        {"squared_distance", Number(d.dominant_events[i].squared_distance)},
                        {"data_bit_errors", cost.data_bit_errors[i]}});
    list.push_back({{"precoder", lab::PrecoderName(cost.precoder)},
                    {"d2min", Number(d.squared_minimum)},
                    {"matched_filter_bound", Number(d.matched_filter_bound)},
                    {"searched_length", d.searched_length},
                    {"multiplicity", cost.multiplicity},
                    {"dominant_events", events}});
  }
  return list;
}

}  // namespace

json SweepToJson(const lab::SweepResult& result) {
  // Computed once from the target and handed to the points and the distance section, so the
  // figures in both agree.
  const lab::DistanceResult distance = lab::MinimumDistance(result.parameters.target);
  json shards = json::array();
  for (const lab::Shard& shard : result.shards) shards.push_back(lab::FormatShard(shard));
  json points = json::array();
  for (const lab::PointResult& point : result.points) points.push_back(PointToJson(point, distance));
  return {{"format", kSweepFormat},
          {"version", kSweepFormatVersion},
          {"parameters", ParametersToJson(result.parameters)},
          {"shards", shards},
          {"partial", result.partial},
          {"distance", DistanceToJson(result.parameters, distance)},
          {"points", points}};
}

lab::SweepResult SweepFromJson(const json& j) {
  // The type is tested first because value() throws on anything but an object. A missing format
  // falls back to an empty string and is compared like any other.
  if (!j.is_object() || j.value("format", "") != kSweepFormat)
    throw std::runtime_error(std::string("not a \"") + kSweepFormat + "\" result");
  // Compared for equality, so both older and newer versions are refused. This comes before the
  // parameters are read, as another version might lay them out differently.
  if (j.at("version").get<int>() != kSweepFormatVersion)
    throw std::runtime_error("format version " + j.at("version").dump() + " is not " +
                             std::to_string(kSweepFormatVersion));
  lab::SweepResult result;
  result.parameters = ParametersFromJson(j.at("parameters"));
  for (const json& shard : j.at("shards")) result.shards.push_back(lab::ParseShard(shard.get<std::string>()));
  // An empty list would leave unknown which part of the sweep the counts cover.
  if (result.shards.empty()) throw std::runtime_error("no shard named");
  result.partial = j.at("partial").get<bool>();
  for (const json& point : j.at("points")) {
    result.points.push_back(PointFromJson(point));
    lab::PointResult& read = result.points.back();
    // Needs the parameters read above. Deriving sigma from snr_db keeps it consistent with the SNR
    // definition, whatever sigma the file states.
    read.sigma = lab::SigmaFromSnr(read.snr_db, result.parameters.snr_definition, result.parameters.target);
  }
  return result;
}

// Writes one line per point and repeats the target, the SNR definition and the shard list on each,
// so a line can be understood alone. A result without points yields just the header.
std::string SweepToCsv(const lab::SweepResult& result) {
  const lab::DistanceResult distance = lab::MinimumDistance(result.parameters.target);
  std::string shards;
  for (const lab::Shard& shard : result.shards) {
    // Separated by spaces, since commas would split the list over several columns.
    if (!shards.empty()) shards += ' ';
    shards += lab::FormatShard(shard);
  }
  std::string text =
      "target,coefficients,detector,precoder,snr_db,snr_definition,sigma,bits,bit_errors,ber,ci95_lower,"
      "ci95_upper,d2min,d2min_searched_length,frequent_events,end,shards\n";
  for (const lab::PointResult& point : result.points) {
    const lab::Interval interval = point.confidence();
    std::string events;
    for (const auto& [pattern, count] : point.histogram.MostFrequent(kFrequentEvents)) {
      if (!events.empty()) events += ' ';
      // Produces pattern:count pairs separated by spaces, so all the frequent events share one
      // column.
      events += pattern + ':' + std::to_string(count);
    }
    char figures[240];
    // Seventeen significant digits let a double be read back exactly; the rate and its bounds get
    // seven. The order of the figures must match the header from snr_db to d2min_searched_length.
    std::snprintf(figures, sizeof figures, "%.17g,%s,%.17g,%llu,%llu,%.6e,%.6e,%.6e,%.17g,%d", point.snr_db,
                  std::string(lab::SnrDefinitionName(result.parameters.snr_definition)).c_str(), point.sigma,
                  static_cast<unsigned long long>(point.bits),
                  static_cast<unsigned long long>(point.bit_errors), point.ber(), interval.lower,
                  interval.upper, distance.squared_minimum, distance.searched_length);
    // The name and the coefficient list go through CsvField because either may contain a comma,
    // which would shift the columns after it.
    text.append(CsvField(result.parameters.target.name))
        .append(",")
        .append(CsvField(lab::FormatCoefficients(result.parameters.target)))
        .append(",")
        .append(lab::DetectorName(point.variant.detector))
        .append(",")
        .append(lab::PrecoderName(point.variant.precoder))
        .append(",")
        .append(figures)
        .append(",")
        .append(events)
        .append(",")
        .append(EndName(point.end))
        .append(",")
        .append(shards)
        .append("\n");
  }
  return text;
}

std::string SweepText(const lab::SweepResult& result, const std::string& format) {
  // Any format but "csv" gives JSON, so callers have to check the name first, as the merge
  // command's option does. JSON is indented by one space per level and ends with a line break.
  return format == "csv" ? SweepToCsv(result) : SweepToJson(result).dump(1) + "\n";
}
