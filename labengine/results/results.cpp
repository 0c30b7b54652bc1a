/*
 * Writes sweep results as JSON or CSV, reads the JSON back against the plan its parameters
 * describe, and adds up the results of shards of one sweep. Derived figures such as ber and d2min
 * are computed on writing and not read back. ReadResults wraps the parsed document in a Reader and
 * goes in order: parameters, then shards and the work they span, then points, each held against
 * the planned point at its index. ResultsMerge sums parts by that same index, and Finish settles
 * how each point ended and whether the whole is partial. Refused input raises InputError, with
 * Reader putting the field's path before the reason.
 */
#include "labengine/results/results.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

#include "labengine/detect/distance.h"
#include "labengine/errors.h"
#include "labengine/model/snr.h"

namespace vorlund::lab {

using nlohmann::json;

namespace {

// Length of the short list of commonest patterns in both the JSON and the CSV. The list is for
// readers of the output: ReadPoint takes its counts from the full histogram instead.
constexpr std::size_t kFrequentEvents = 5;
constexpr int kVersion2LongestPattern = 32;  // the longest pattern version 2 counted on its own

// One table for both directions: PointEndName writes from it and ParseEnd reads from it, so a new
// end needs its entry here. Changing a text makes files already written with it unreadable.
const std::pair<PointEnd, std::string_view> kEnds[] = {{PointEnd::kErrorTarget, "error-target"},
                                                       {PointEnd::kBitLimit, "bit-limit"},
                                                       {PointEnd::kCancelled, "stopped"}};

// A whole number as an integer ("2", as integer targets have always been written), others as doubles.
json Number(double value) {
  // Below this bound a double holds whole numbers exactly and the cast to 64 bits cannot overflow.
  // NaN fails the equality and infinity fails the bound, so both leave as doubles: 4.0 is written
  // as 4, while 0.5 stays 0.5.
  constexpr double kExact = 9007199254740992.0;  // 2^53
  if (value == std::round(value) && std::abs(value) < kExact) return static_cast<std::int64_t>(value);
  return value;
}

json Numbers(const std::vector<double>& values) {
  json list = json::array();
  for (const double value : values) list.push_back(Number(value));
  return list;
}

// The shortest text that reads back to the same double.
std::string NumberText(double value) {
  // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
  // 32 leave room to spare.
  char text[32];
  const auto [end, error] = std::to_chars(std::begin(text), std::end(text), value);
  return error == std::errc{} ? std::string(text, end) : std::string("nan");
}

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\n\r") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  // A quote inside a quoted field is doubled, so the text a"b,c becomes "a""b,c".
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string ShardsText(const SweepResult& result) {
  std::string text;
  // Appended piece by piece: GCC 12 at -O3 misreads `const char* + std::string` as an overlapping copy.
  for (const Shard& shard : result.shards) {
    if (!text.empty()) text += ' ';
    text += FormatShard(shard);
  }
  return text;
}

json PhysicalToJson(const PhysicalSweep& physical, int generalized_length);

json ParametersToJson(const SweepParameters& p) {
  json variants = json::array();
  for (const Variant& v : p.variants) variants.push_back(VariantName(v));
  // A generalized target has no coefficients of its own: each point carries its design's.
  json target = {{"name", p.target.name}};
  if (!p.target.generalized()) target["coefficients"] = Numbers(p.target.coefficients);
  json parameters = {{"target", std::move(target)}, {"snr_db", p.snr_db},
                     {"variants", variants},        {"seed", p.seed},
                     {"min_errors", p.min_errors},  {"min_events", p.min_events},
                     {"max_bits", p.max_bits},      {"chunk_bits", p.chunk_bits}};
  // Only one of the two branches writes the SNR definition at this level. A physical sweep names
  // its own inside "physical", and ReadParameters takes a missing top-level definition as the unit
  // one.
  if (p.physical) {
    parameters["physical"] = PhysicalToJson(*p.physical, p.target.generalized_length);
  } else {
    parameters["snr_definition"] = SnrDefinitionName(p.snr_definition);
    parameters["snr_formula"] = SnrDefinitionFormula(p.snr_definition);
  }
  return parameters;
}

constexpr const char* kWhiteMetric =
    "the Viterbi's squared-distance metric assumes white noise; the equalized noise is coloured";

// The generalized length belongs to the target but is stored here, and ReadParameters looks for it
// here before it reads the target. A fixed target is written with 0.
json PhysicalToJson(const PhysicalSweep& physical, int generalized_length) {
  return {{"channel", "lorentzian"},
          {"user_densities", physical.user_densities},
          {"rate", physical.rate},
          {"jitter", physical.jitter},
          {"equalizer_taps", physical.equalizer_taps},
          {"generalized_length", generalized_length},
          {"snr_definition", kHeadSnrName},
          {"snr_formula", kHeadSnrFormula},
          {"detector_metric", kWhiteMetric}};
}

// A list of pairs keeps the order the caller gives, the most frequent first. An object keyed by
// pattern would sort the names and lose that ranking.
json EventsToJson(const std::vector<std::pair<std::string, std::uint64_t>>& events) {
  json list = json::array();
  for (const auto& [pattern, count] : events) list.push_back({{"pattern", pattern}, {"count", count}});
  return list;
}

// The counts and longer_events together must add up to events, which ReadPoint checks. The longest
// pattern is stored with them because counts made under another limit split the same events
// differently between the two.
json HistogramToJson(const EventHistogram& histogram) {
  json counts = json::object();
  for (const auto& [pattern, count] : histogram.Patterns()) counts[pattern] = count;
  return {{"counts", counts},
          {"longer_events", histogram.longer_events},
          {"events", histogram.events},
          {"longest_pattern", kMaxHistogramPatternLength}};
}

// The target a point ran on: its own, or for a point built without one, the sweep's fixed target.
Target TargetOf(const SweepResult& result, const PointResult& point) {
  return point.target.coefficients.empty() ? result.parameters.target.fixed() : point.target;
}

// d2min of each point's target, searched once per distinct target.
class PointDistances {
 public:
  // The key is the coefficients alone, so targets that differ just in name share one search. A
  // returned reference stays good while further targets are added, because a map does not move its
  // entries; ResultsJson relies on this.
  const DistanceResult& Of(const Target& target) {
    auto found = found_.find(target.coefficients);
    if (found == found_.end()) found = found_.emplace(target.coefficients, MinimumDistance(target)).first;
    return found->second;
  }

 private:
  std::map<std::vector<double>, DistanceResult> found_;
};

// The target and its distance come from the caller, since a point built without a target borrows
// the sweep's and has no coefficients to search by itself.
json PointToJson(const PointResult& point, const Target& target, bool physical,
                 const DistanceResult& distance) {
  const Interval interval = point.confidence();
  json examples = json::array();
  for (const ErrorEvent& e : point.examples)
    examples.push_back({{"start", e.start}, {"pattern", PatternText(e.pattern)}});
  json j = {{"snr_db", point.snr_db},
            {"sigma", point.sigma},
            {"variant", VariantName(point.variant)},
            {"detector", DetectorName(point.variant.detector)},
            {"precoder", PrecoderName(point.variant.precoder)},
            {"bits", point.bits},
            {"bit_errors", point.bit_errors},
            {"events", point.events()},
            {"bit_errors_per_event", point.errors_per_event()},
            {"event_error_squares", point.event_error_squares},
            {"ber", point.ber()},
            {"confidence_95",
             {{"lower", interval.lower}, {"upper", interval.upper}, {"method", kEventIntervalMethod}}},
            {"d2min", Number(distance.squared_minimum)},
            {"frequent_events", EventsToJson(point.histogram.MostFrequent(kFrequentEvents))},
            {"chunks", point.chunks},
            {"end", PointEndName(point.end)},
            {"histogram", HistogramToJson(point.histogram)},
            {"examples", examples}};
  // In an ideal sweep the target is the same for each point and already stands in the parameters.
  // A physical point may have its own, so it is written out with the density that goes with it.
  if (physical) {
    j["user_density"] = point.user_density;
    j["target_coefficients"] = Numbers(target.coefficients);
  }
  return j;
}

json DistanceToJson(const SweepParameters& p, const DistanceResult& d) {
  json list = json::array();
  for (const PrecoderCost& cost : d.costs) {
    // The distance search yields costs for precoders whether or not the sweep used them; those
    // that no variant uses are left out.
    if (std::none_of(p.variants.begin(), p.variants.end(),
                     [&](const Variant& v) { return v.precoder == cost.precoder; }))
      continue;
    json events = json::array();
    // data_bit_errors runs parallel to dominant_events, entry i for event i, so it must be at
    // least as long. The events and distances repeat for each precoder; the bit errors and the
    // multiplicity are what differ.
    for (std::size_t i = 0; i < d.dominant_events.size(); ++i)
      events.push_back({{"written_error", PatternText(d.dominant_events[i].written_error)},
                        {"squared_distance", Number(d.dominant_events[i].squared_distance)},
                        {"data_bit_errors", cost.data_bit_errors[i]}});
    list.push_back({{"precoder", PrecoderName(cost.precoder)},
                    {"d2min", Number(d.squared_minimum)},
                    {"matched_filter_bound", Number(d.matched_filter_bound)},
                    {"searched_length", d.searched_length},
                    {"multiplicity", cost.multiplicity},
                    {"dominant_events", events}});
  }
  return list;
}

// Reading: every value through one of these, which name the field they refuse.
class Reader {
 public:
  // The value is held by reference and the path by copy, so the json must outlive its Readers.
  // ReadResults keeps the document alive until the last field has been read.
  Reader(const json& value, std::string path) : value_(value), path_(std::move(path)) {}

  // The path grows with each step: the root's is empty, then come "parameters" and
  // "parameters.seed", or "points[2].bits" through a list. A value that is no object is blamed on
  // the parent's path, a missing member on its own.
  Reader operator[](std::string_view key) const {
    const std::string path = path_.empty() ? std::string(key) : path_ + "." + std::string(key);
    if (!value_.is_object()) Fail(path_, "is not an object");
    const auto found = value_.find(key);
    if (found == value_.end()) Fail(path, "is missing");
    return {*found, path};
  }

  bool Has(std::string_view key) const { return value_.is_object() && value_.contains(key); }

  // The entries of an array, at most `most` of them.
  std::vector<Reader> Items(std::size_t most) const {
    if (!value_.is_array()) Fail(path_, "is not a list");
    // The size is checked before any entry is wrapped, so an overlong list is refused without
    // building a Reader and a path string for each entry.
    if (value_.size() > most) Fail(path_, "has more than " + std::to_string(most) + " entries");
    std::vector<Reader> items;
    for (std::size_t i = 0; i < value_.size(); ++i)
      items.emplace_back(value_[i], path_ + "[" + std::to_string(i) + "]");
    return items;
  }

  // The members of an object, at most `most` of them, by name.
  std::vector<std::pair<std::string, Reader>> Members(std::size_t most) const {
    if (!value_.is_object()) Fail(path_, "is not an object");
    if (value_.size() > most) Fail(path_, "has more than " + std::to_string(most) + " entries");
    std::vector<std::pair<std::string, Reader>> members;
    for (const auto& [key, value] : value_.items())
      members.emplace_back(key, Reader(value, path_ + "." + key));
    return members;
  }

  std::uint64_t Count(std::uint64_t most = std::numeric_limits<std::uint64_t>::max()) const {
    // The parser stores a whole number without a minus sign as unsigned. So 5 passes here, while
    // 5.0 and 1e3 are doubles and are refused below as not whole, as is a number too large for 64
    // bits.
    if (value_.is_number_unsigned()) {
      const auto count = value_.get<std::uint64_t>();
      if (count > most) Fail(path_, "is " + value_.dump() + ", above " + std::to_string(most));
      return count;
    }
    // Unsigned values have left by now, so an integer that gets here was written with a minus
    // sign.
    if (value_.is_number_integer()) Fail(path_, "is negative (" + value_.dump() + ")");
    if (value_.is_number()) Fail(path_, "is " + value_.dump() + ", not a whole number");
    Fail(path_, "is not a number");
  }

  int Integer(int least, int most) const {
    if (!value_.is_number_integer())
      Fail(path_, value_.is_number() ? "is not a whole number" : "is not a number");
    const bool fits = value_.is_number_unsigned()
                          ? value_.get<std::uint64_t>() <= static_cast<std::uint64_t>(most)
                          : value_.get<std::int64_t>() >= least && value_.get<std::int64_t>() <= most;
    if (!fits)
      Fail(path_,
           "is " + value_.dump() + ", outside " + std::to_string(least) + " .. " + std::to_string(most));
    return static_cast<int>(value_.get<std::int64_t>());
  }

  // Takes integers as well as doubles, which it must, because the writer stores a whole
  // coefficient such as 2.0 as 2.
  double Number() const {
    if (!value_.is_number()) Fail(path_, "is not a number");
    const auto number = value_.get<double>();
    if (!std::isfinite(number)) Fail(path_, "is not finite");
    return number;
  }

  bool Boolean() const {
    if (!value_.is_boolean()) Fail(path_, "is not true or false");
    return value_.get<bool>();
  }

  std::string Text(std::size_t most = 256) const {
    if (!value_.is_string()) Fail(path_, "is not text");
    const auto& text = value_.get_ref<const std::string&>();
    if (text.size() > most) Fail(path_, "is longer than " + std::to_string(most) + " characters");
    return text;
  }

  // An engine parser's value; its refusal is named with the field.
  template <class Parse>
  auto Parsed(Parse parse) const {
    try {
      return parse(Text());
    } catch (const InputError& error) {
      Fail(path_, error.what());
    }
  }

  const std::string& Path() const { return path_; }
  // Lets the functions outside the class refuse a value for reasons of their own, with the message
  // still opening on the field's path.
  [[noreturn]] void Fail(const std::string& why) const { Fail(path_, why); }

 private:
  // Takes the path as an argument so that operator[] can name a member for which no Reader exists
  // yet. Being noreturn, it also lets functions such as Count end in a refusal without a return
  // value.
  [[noreturn]] static void Fail(const std::string& path, const std::string& why) {
    throw InputError(path + " " + why);
  }

  const json& value_;
  std::string path_;
};

// An error pattern as the histogram and the examples hold it: +, - and 0, nonzero at both ends.
std::vector<std::int8_t> ReadPattern(const Reader& field, std::size_t most) {
  std::vector<std::int8_t> pattern =
      field.Parsed([](const std::string& text) { return ParsePatternText(text); });
  // The test for empty has to come first, since front and back need an element. "+0-" passes; "0+"
  // is refused, because a zero at either end would give the same event a second spelling.
  if (pattern.empty() || pattern.size() > most || pattern.front() == 0 || pattern.back() == 0)
    field.Fail("is not an error pattern of 1 to " + std::to_string(most) + " bits, nonzero at both ends");
  return pattern;
}

// A generalized target is named by its length; files written before it had no coefficients of its own
// hold 1 followed by zeros there, which is read and left.
TargetChoice ReadTarget(const Reader& j, int generalized_length) {
  const Reader field = j["target"];
  const std::string name = field["name"].Text(64);
  if (generalized_length > 0) {
    // The name must agree with the length stored under "physical": length 5 demands "gpr5".
    const std::string expected = "gpr" + std::to_string(generalized_length);
    if (name != expected) field["name"].Fail("is not " + expected + ", the generalized target of the sweep");
    if (field.Has("coefficients")) {
      std::vector<double> shape;
      for (const Reader& c : field["coefficients"].Items(kMaxMemory + 1)) shape.push_back(c.Number());
      // For length 5 the one accepted list is 1, 0, 0, 0, 0. Anything else would be a shape that
      // the sweep did not use, so it is refused rather than dropped.
      std::vector<double> held(static_cast<std::size_t>(generalized_length), 0.0);
      held.front() = 1.0;
      if (shape != held)
        field["coefficients"].Fail("is not 1 followed by zeros, the shape older files of " + expected +
                                   " held");
    }
    // The coefficients stay empty on purpose: each point brings its designed ones, which
    // ReadPointTarget checks against this length.
    return {name, {}, generalized_length};
  }
  std::vector<double> coefficients;
  for (const Reader& c : field["coefficients"].Items(kMaxMemory + 1)) coefficients.push_back(c.Number());
  // MakeTarget applies the engine's own rules to a fixed target; its refusal is passed on under
  // the path of the target.
  try {
    return MakeTarget(coefficients, name);
  } catch (const InputError& error) {
    field.Fail(error.what());
  }
}

SweepParameters ReadParameters(const Reader& j) {
  // Read ahead of the target because it decides how the target is read: 0, also used when there is
  // no physical channel, means a fixed target with coefficients in the file.
  const int generalized_length =
      j.Has("physical") ? j["physical"]["generalized_length"].Integer(0, kMaxGeneralizedLength) : 0;
  TargetChoice target = ReadTarget(j, generalized_length);
  std::vector<double> snr_db;
  for (const Reader& s : j["snr_db"].Items(10'000)) snr_db.push_back(s.Number());
  std::vector<Variant> variants;
  for (const Reader& v : j["variants"].Items(16)) variants.push_back(v.Parsed(ParseVariant));
  // Every member named, so none comes from a default.
  // Results written before SNR definitions were named used the unit one, as the physical channel's do.
  const SnrDefinition definition =
      j.Has("snr_definition") ? j["snr_definition"].Parsed(ParseSnrDefinition) : SnrDefinition::kUnit;
  SweepParameters p{.target = std::move(target),
                    .snr_db = std::move(snr_db),
                    .snr_definition = definition,
                    .variants = std::move(variants),
                    .seed = j["seed"].Count(),
                    .min_errors = j["min_errors"].Count(),
                    .min_events = j["min_events"].Count(),
                    .max_bits = j["max_bits"].Count(),
                    .chunk_bits = j["chunk_bits"].Count(),
                    .physical = std::nullopt};
  if (j.Has("physical")) {
    const Reader physical = j["physical"];
    if (physical["channel"].Text() != "lorentzian") physical["channel"].Fail("is not lorentzian");
    PhysicalSweep sweep;
    for (const Reader& d : physical["user_densities"].Items(10'000))
      sweep.user_densities.push_back(d.Number());
    sweep.rate = physical["rate"].Number();
    sweep.jitter = physical["jitter"].Number();
    sweep.equalizer_taps = physical["equalizer_taps"].Integer(1, kMaxEqualizerTaps);
    p.physical = std::move(sweep);
  }
  // The reads above check fields one at a time for type, size or known names. Rules about the
  // parameters as a whole are left to the engine's own check, which must pass before the plan or
  // the chunk counts are derived from them.
  try {
    CheckSweepParameters(p);
  } catch (const InputError& error) {
    j.Fail(error.what());
  }
  return p;
}

// The chunks and bits that the shards' ranges hold for one point.
struct ShardSpan {
  std::uint64_t chunks = 0;
  std::uint64_t bits = 0;
};

// These totals are the ceiling for what a point in the file may claim. Shards are simply added up,
// so the list must not name one twice; ReadResults has refused that before calling.
ShardSpan SpanOf(const SweepParameters& p, const std::vector<Shard>& shards) {
  ShardSpan span;
  const std::uint64_t total = TotalChunks(p);
  for (const Shard& shard : shards) {
    const ChunkRange range = ShardChunks(shard, total);
    span.chunks += range.last - range.first;
    // The chunks before a range's last one are full, and the last is asked for its own size since
    // it may be shorter. Four chunks of 1000 bits with a last one of 500 give 3 * 1000 + 500 =
    // 3500. A shard with no chunks must be skipped, or the unsigned subtraction would wrap.
    if (range.last > range.first)
      span.bits += (range.last - range.first - 1) * p.chunk_bits + ChunkDataBits(p, range.last - 1);
  }
  return span;
}

// The inverse of PointEndName. It throws without a path and is meant to be called through
// Reader::Parsed, which adds the field.
PointEnd ParseEnd(const std::string& name) {
  for (const auto& [end, text] : kEnds)
    if (name == text) return end;
  throw InputError("is \"" + name + "\", not error-target, bit-limit or stopped");
}

// A physical point's designed target; results written before points recorded one ran the sweep's fixed
// target, as a fixed target's points still must.
Target ReadPointTarget(const Reader& j, const SweepParameters& p) {
  const int length = p.target.generalized_length;
  // With a generalized target there is no fixed one to fall back on, so missing coefficients go on
  // to the lookup below and are refused there.
  if (!p.physical || (length == 0 && !j.Has("target_coefficients"))) return p.target.fixed();
  const Reader field = j["target_coefficients"];
  std::vector<double> coefficients;
  for (const Reader& c : field.Items(kMaxMemory + 1)) coefficients.push_back(c.Number());
  Target target;
  try {
    target = MakeTarget(coefficients, p.target.name);
  } catch (const InputError& error) {
    field.Fail(error.what());
  }
  // Exact comparison is right here: the coefficients are written in a form that reads back to the
  // same doubles.
  if (length == 0 && target.coefficients != p.target.coefficients) field.Fail("is not the sweep's target");
  if (length > 0 &&
      (target.coefficients.size() != static_cast<std::size_t>(length) || target.coefficients.front() != 1.0))
    field.Fail("is not a monic target of " + std::to_string(length) + " coefficients");
  return target;
}

// Each count read becomes the limit for the next: the shards' span bounds chunks and bits, bits
// bound bit errors, bit errors bound events, and events bound the histogram's entries. Moving a
// read ahead of its limit would lose that check.
PointResult ReadPoint(const Reader& j, const SweepParameters& p, std::size_t index, const ShardSpan& span,
                      bool partial, int version) {
  PointResult point;
  const PlannedPoint plan = PlanOf(p, index);
  point.snr_db = j["snr_db"].Number();
  point.variant = j["variant"].Parsed(ParseVariant);
  if (p.physical) point.user_density = j["user_density"].Number();
  // Points carry no index of their own, so position decides: entry i of the list must be point i
  // of the plan, with equal SNR, variant and density.
  if (point.snr_db != plan.snr_db || point.variant != plan.variant || point.user_density != plan.user_density)
    j.Fail("is not the point the sweep's plan has in its place (" + NumberText(plan.snr_db) + " dB, " +
           (p.physical ? "density " + NumberText(plan.user_density) + ", " : std::string()) +
           VariantName(plan.variant) + ")");
  point.sigma = PointSigma(p, plan);  // from the plan, not from the file
  point.target = ReadPointTarget(j, p);
  point.chunks = j["chunks"].Count(span.chunks);
  point.bits = j["bits"].Count(span.bits);
  // A chunk gives at least one bit and at most chunk_bits. Three chunks of up to 1000 bits must
  // therefore hold 3 to 3000 bits, and no chunks must hold none.
  if (point.bits < point.chunks || point.bits > point.chunks * p.chunk_bits)
    j["bits"].Fail("does not fit " + std::to_string(point.chunks) + " chunks of at most " +
                   std::to_string(p.chunk_bits) + " bits");
  point.bit_errors = j["bit_errors"].Count(point.bits);
  point.end = j["end"].Parsed(ParseEnd);
  // Reaching the bit limit means that the shards ran their whole span, so one chunk fewer
  // contradicts it.
  if (point.end == PointEnd::kBitLimit && point.chunks != span.chunks)
    j["end"].Fail("says the bit limit was reached before the shards' last chunk");
  if (point.end == PointEnd::kCancelled && !partial)
    j["end"].Fail("says stopped in a result not marked partial");

  const Reader histogram = j["histogram"];
  // Version 2 counted patterns of up to 32 bits on their own; those longer than this histogram's go to
  // its bucket, so old shards still merge with new ones.
  const int longest = version == 2 ? kVersion2LongestPattern : kMaxHistogramPatternLength;
  // Version 2 files are read with their own fixed length, so the field is not looked up in them.
  // Later files must have counted to exactly this program's length.
  if (version != 2 && histogram["longest_pattern"].Integer(0, std::numeric_limits<int>::max()) != longest)
    histogram["longest_pattern"].Fail("is not " + std::to_string(longest) +
                                      ", the length this program counts");
  EventHistogram& h = point.histogram;
  const std::uint64_t events = histogram["events"].Count(point.bit_errors);
  const std::uint64_t longer_events = histogram["longer_events"].Count(events);
  std::uint64_t counted = longer_events;
  h.longer_events = longer_events;
  // A listed pattern stands for at least one event, so there cannot be more patterns than events.
  for (const auto& [pattern, count] : histogram["counts"].Members(events)) {
    // ReadPattern takes a Reader, so the key is wrapped in a json of its own. It has to be a named
    // local because the Reader only refers to it; the count's path makes a bad pattern traceable.
    const json name = pattern;
    const std::vector<std::int8_t> entries =
        ReadPattern(Reader(name, count.Path()), static_cast<std::size_t>(longest));
    // Each count may use up just what is left, so the subtraction never goes below zero. With 10
    // events, 3 of them longer, the first pattern may claim 7; if it claims 5, the next may claim
    // 2.
    const std::uint64_t n = count.Count(events - counted);
    if (n == 0) count.Fail("is 0");
    counted += n;
    // Patterns too long for this histogram join the bucket but still count towards the sum checked
    // below, which is why counted is kept apart from h.longer_events.
    if (entries.size() > static_cast<std::size_t>(kMaxHistogramPatternLength))
      h.longer_events += n;
    else
      h.AddCode(PatternCode(entries), n);
  }
  if (counted != events) histogram["events"].Fail("is not the sum of the counts and longer_events");
  h.events = events;
  // The number of events is written twice, in the point and in its histogram, and the two must
  // agree.
  if (j["events"].Count() != h.events) j["events"].Fail("is not the histogram's events");
  // An event holds at least one bit error and an error belongs to some event, so either both are
  // zero or neither is.
  if ((point.bit_errors > 0) != (h.events > 0))
    histogram["events"].Fail("is 0 with errors, or errors are 0 with it");
  // Each event holds 1 to chunk_bits errors, so the sum of their squares lies between these.
  const std::uint64_t most_squares =
      point.bit_errors > std::numeric_limits<std::uint64_t>::max() / p.chunk_bits
          ? std::numeric_limits<std::uint64_t>::max()
          : point.bit_errors * p.chunk_bits;
  // Two events with 3 and 1 errors give 9 + 1 = 10, between the 4 errors and 4 * chunk_bits. Where
  // that product would pass 64 bits, the limit is the largest value instead of a wrapped, far too
  // small one.
  point.event_error_squares = j["event_error_squares"].Count(most_squares);
  if (point.event_error_squares < point.bit_errors) j["event_error_squares"].Fail("is less than bit_errors");
  // The stop rule judges the point itself, so this check has to wait until the errors and events
  // above are filled in.
  if (point.end == PointEnd::kErrorTarget && !SweepStopRule(p, span.chunks).ReachedTargets(point))
    j["end"].Fail("says the error targets were reached with fewer errors or events");

  for (const Reader& example : j["examples"].Items(static_cast<std::size_t>(kKeptExampleEvents))) {
    ErrorEvent event{.start = example["start"].Count(p.max_bits - 1),
                     .pattern = ReadPattern(example["pattern"], p.chunk_bits)};
    // Starts must strictly rise, so two examples cannot share one. The first example has nothing
    // before it, and back() must not be called on the empty list.
    if (!point.examples.empty() && event.start <= point.examples.back().start)
      example["start"].Fail("does not come after the example before it");
    point.examples.push_back(std::move(event));
  }
  if (point.examples.size() > h.events) j["examples"].Fail("has more entries than the point has events");
  return point;
}

}  // namespace

std::string_view PointEndName(PointEnd end) {
  for (const auto& [value, name] : kEnds)
    if (value == end) return name;
  // Reached only for a value without an entry in kEnds. ParseEnd refuses this text, so a file
  // holding it cannot be read back.
  return "?";
}

std::string ResultsJson(const SweepResult& result) {
  PointDistances distances;
  // A generalized target's shape has no distance of its own; its points' targets carry theirs.
  const bool generalized = result.parameters.target.generalized();
  // Null just for a generalized target, and the document below then writes an empty list without
  // touching it. Otherwise it points into distances, where it stays good while the loop adds the
  // points' targets.
  const DistanceResult* distance = generalized ? nullptr : &distances.Of(result.parameters.target.fixed());
  json shards = json::array();
  for (const Shard& shard : result.shards) shards.push_back(FormatShard(shard));
  json points = json::array();
  for (const PointResult& point : result.points) {
    const Target target = TargetOf(result, point);
    points.push_back(
        PointToJson(point, target, result.parameters.physical.has_value(), distances.Of(target)));
  }
  const json document = {
      {"format", kResultsFormat},
      {"version", kResultsVersion},
      {"parameters", ParametersToJson(result.parameters)},
      {"shards", shards},
      {"partial", result.partial},
      {"distance", generalized ? json::array() : DistanceToJson(result.parameters, *distance)},
      {"points", points}};
  // Text that is not valid UTF-8, such as an odd target name, gets replacement characters; the
  // default handler would throw and lose the whole result.
  return document.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

// One header serves all the results, followed by a row for each point; a result without points
// adds no row. The columns of the header and the entries of fields below must keep the same number
// and order.
std::string ResultsCsv(std::span<const SweepResult> results) {
  std::string text =
      "target,coefficients,detector,precoder,snr_db,snr_definition,sigma,bits,bit_errors,events,"
      "bit_errors_per_event,ber,ci95_lower,ci95_upper,interval_method,d2min,d2min_searched_length,"
      "frequent_events,end,shards,channel,user_density,partial\n";
  // Shared by the results, so the shards or sweeps of one target cost a single distance search.
  PointDistances distances;
  for (const SweepResult& result : results) {
    const std::string definition = result.parameters.physical
                                       ? std::string(kHeadSnrName)
                                       : std::string(SnrDefinitionName(result.parameters.snr_definition));
    const std::string shards = ShardsText(result);
    for (const PointResult& point : result.points) {
      const Target target = TargetOf(result, point);
      const DistanceResult& distance = distances.Of(target);
      const Interval interval = point.confidence();
      std::string events;
      // Joins the commonest patterns as pattern:count with spaces between, for example "+-:12
      // +:7".
      for (const auto& [pattern, count] : point.histogram.MostFrequent(kFrequentEvents))
        events += (events.empty() ? "" : " ") + pattern + ':' + std::to_string(count);
      const std::string fields[] = {CsvField(result.parameters.target.name),
                                    CsvField(FormatCoefficients(target)),
                                    std::string(DetectorName(point.variant.detector)),
                                    std::string(PrecoderName(point.variant.precoder)),
                                    NumberText(point.snr_db),
                                    definition,
                                    NumberText(point.sigma),
                                    std::to_string(point.bits),
                                    std::to_string(point.bit_errors),
                                    std::to_string(point.events()),
                                    NumberText(point.errors_per_event()),
                                    NumberText(point.ber()),
                                    NumberText(interval.lower),
                                    NumberText(interval.upper),
                                    kEventIntervalMethod,
                                    NumberText(distance.squared_minimum),
                                    std::to_string(distance.searched_length),
                                    CsvField(events),
                                    std::string(PointEndName(point.end)),
                                    shards,
                                    result.parameters.physical ? "lorentzian" : "ideal",
                                    result.parameters.physical ? NumberText(point.user_density) : "",
                                    result.partial ? "yes" : "no"};
      for (std::size_t k = 0; k < std::size(fields); ++k) text += (k == 0 ? "" : ",") + fields[k];
      text += '\n';
    }
  }
  return text;
}

// Any format other than "csv" gives JSON, so a caller who wants unknown names refused must do so
// beforehand.
std::string ResultsText(const SweepResult& result, std::string_view format) {
  return format == "csv" ? ResultsCsv(std::span(&result, 1)) : ResultsJson(result);
}

SweepResult ReadResults(std::string_view text) {
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) throw InputError("empty");
  // This is how the header that ResultsCsv writes begins. Caught here, a CSV file gets a useful
  // hint instead of a complaint about broken JSON.
  if (text.starts_with("target,")) throw InputError("CSV, not a shard: run ber with --format json");
  json document;
  try {
    document = json::parse(text);
  } catch (const json::parse_error& error) {
    // An error at or past the end means that the input ran out in the middle of a value, as with a
    // file cut short. An earlier one is reported by its position.
    if (error.byte >= text.size()) throw InputError("truncated JSON");
    throw InputError("not JSON (at byte " + std::to_string(error.byte) + ")");
  } catch (const json::out_of_range&) {
    // The parser refuses a number beyond double's range as out_of_range, not as a parse error.
    throw InputError("JSON with a number too large to read");
  }
  const Reader j(document, "");
  // Tested by hand rather than through the Reader, so that any other JSON gets one plain answer
  // instead of a complaint about a field. The order matters: each test makes the next one valid.
  if (!document.is_object() || !document.contains("format") || !document["format"].is_string() ||
      document["format"].get_ref<const std::string&>() != kResultsFormat)
    throw InputError("JSON, but not a \"" + std::string(kResultsFormat) + "\" result");
  const int version = j["version"].Integer(0, std::numeric_limits<int>::max());
  if (version != kResultsVersion && version != 2)
    throw InputError("version " + std::to_string(version) +
                     " of the results format; this program reads versions 2 and " +
                     std::to_string(kResultsVersion));

  SweepResult result;
  // The parameters come first because the rest is measured against them: the span of the shards,
  // the number of planned points and the plan for each point.
  result.parameters = ReadParameters(j["parameters"]);
  const SweepParameters& p = result.parameters;
  const auto shards = j["shards"].Items(std::numeric_limits<std::uint32_t>::max());
  for (const Reader& shard : shards) {
    result.shards.push_back(shard.Parsed(ParseShard));
    if (result.shards.back().count != result.shards.front().count)
      shard.Fail("splits the chunks into a different number of shards");
    // The shard was added just above and so matches itself once; a second match means a repeat,
    // whose chunks SpanOf would count double.
    if (std::count(result.shards.begin(), result.shards.end(), result.shards.back()) > 1)
      shard.Fail("names a shard twice");
  }
  if (result.shards.empty()) j["shards"].Fail("names no shard");
  result.partial = j["partial"].Boolean();
  const ShardSpan span = SpanOf(p, result.shards);
  const std::size_t planned = PointCount(p);
  const auto points = j["points"].Items(planned);
  // A stopped sweep may hold fewer points than planned. They are then the first ones of the plan,
  // since ReadPoint compares entry i with planned point i.
  if (points.size() < planned && !result.partial)
    j["points"].Fail("holds " + std::to_string(points.size()) + " of the plan's " + std::to_string(planned) +
                     " points in a result not marked partial");
  for (std::size_t i = 0; i < points.size(); ++i)
    result.points.push_back(ReadPoint(points[i], p, i, span, result.partial, version));
  return result;
}

// Parts may come in any order. The first one fixes the parameters and lays out the planned points
// with nothing counted yet; it then goes through the same checks and sums as later parts.
void ResultsMerge::Add(const std::string& name, const SweepResult& part) {
  const auto fail = [&](const std::string& why) { throw InputError(name + ": " + why); };
  if (parts_ == 0) {
    first_name_ = name;
    sum_.parameters = part.parameters;
    const std::size_t planned = PointCount(part.parameters);
    sum_.points.resize(planned);
    for (std::size_t i = 0; i < planned; ++i) {
      const PlannedPoint plan = PlanOf(part.parameters, i);
      sum_.points[i].snr_db = plan.snr_db;
      sum_.points[i].sigma = PointSigma(part.parameters, plan);
      sum_.points[i].user_density = plan.user_density;
      sum_.points[i].variant = plan.variant;
    }
    holders_.assign(planned, 0);
    reached_.assign(planned, false);
  } else if (!(part.parameters == sum_.parameters)) {
    fail("parameters differ from those of " + first_name_);
  }
  if (part.shards.empty()) fail("names no shard");
  if (part.partial && !allow_partial_) fail("partial (stopped early); --allow-partial merges it anyway");
  // The first shard ever added sets the number of shards for the whole merge: after 1 of 4, a
  // shard 2 of 3 is refused, because it splits the chunks differently.
  const std::uint32_t count = sum_.shards.empty() ? part.shards.front().count : sum_.shards.front().count;
  for (const Shard& shard : part.shards) {
    CheckShard(shard);
    if (shard.count != count) fail("shard " + FormatShard(shard) + " is not one of " + std::to_string(count));
    // The map remembers which part brought each shard, so a clash can name both. It also catches a
    // shard listed twice within one part; either way its counts would be added twice.
    const auto [at, added] = owners_.emplace(shard.index, name);
    if (!added) fail("shard " + FormatShard(shard) + " is also in " + at->second);
  }
  // Checked ahead of the loop, which indexes the sum's points by the part's.
  if (part.points.size() > sum_.points.size()) fail("holds more points than the sweep's plan");
  for (std::size_t i = 0; i < part.points.size(); ++i) {
    const PointResult& piece = part.points[i];
    if (piece.snr_db != sum_.points[i].snr_db || piece.variant != sum_.points[i].variant ||
        piece.user_density != sum_.points[i].user_density)
      fail("point " + std::to_string(i + 1) + " is not the plan's");
    // The plan gives no target, so the first part to hold a point sets it and later parts must
    // match. Counts taken with different targets describe different channels and cannot be pooled.
    if (holders_[i] == 0)
      sum_.points[i].target = piece.target;
    else if (piece.target != sum_.points[i].target)
      fail("point " + std::to_string(i + 1) + "'s target differs from " + first_name_ + "'s");
    sum_.points[i] += piece;
    ++holders_[i];
    // A single part that reached its target is enough, so this is a flag and not a tally. The
    // final end cannot be chosen yet: a later part may have been stopped or lack the point.
    if (piece.end == PointEnd::kErrorTarget) reached_[i] = true;
    if (piece.end == PointEnd::kCancelled) sum_.points[i].end = PointEnd::kCancelled;
  }
  sum_.shards.insert(sum_.shards.end(), part.shards.begin(), part.shards.end());
  sum_.partial = sum_.partial || part.partial;
  // Finish compares this with holders_ to find points that some part does not have.
  ++parts_;
}

void ResultsMerge::AddText(const std::string& name, std::string_view text) {
  // The optional lets the try block cover the reading alone. Add already puts the name before its
  // refusals, so inside the block it would appear twice.
  std::optional<SweepResult> part;
  try {
    part.emplace(ReadResults(text));
  } catch (const InputError& error) {
    throw InputError(name + ": " + error.what());
  }
  Add(name, *part);
}

// Works on a copy and changes nothing in the merge, so more parts can be added afterwards and
// Finish called again.
SweepResult ResultsMerge::Finish() const {
  if (parts_ == 0) throw InputError("there are no shard results to merge");
  // front is valid because Add refuses a part that names no shard.
  const std::uint32_t count = sum_.shards.front().count;
  // Shards are numbered from 1 to count, and the first one without an owner is reported. With
  // partial merges allowed the gap is accepted here and marks the result partial below.
  if (!allow_partial_)
    for (std::uint32_t index = 1; index <= count; ++index)
      if (!owners_.contains(index))
        throw InputError("shard " + FormatShard({index, count}) +
                         " is missing; --allow-partial merges without it");
  SweepResult merged = sum_;
  // Parts were appended in the order they came; sorting makes the list independent of it.
  std::sort(merged.shards.begin(), merged.shards.end(),
            [](const Shard& a, const Shard& b) { return a.index < b.index; });
  // Points past the last that some part holds were never run.
  std::size_t held = 0;
  while (held < merged.points.size() && holders_[held] > 0) ++held;
  // Each part holds the plan's first points without gaps, so the number of holders never rises
  // along the plan and the first point with none ends the run.
  merged.points.resize(held);
  for (std::size_t i = 0; i < held; ++i) {
    PointResult& point = merged.points[i];
    // A point that some part lacks counts as stopped: with 3 parts and 2 holders, a third of the
    // merged parts never ran it. Only when every part has it and none was stopped does a reached
    // target decide between error target and bit limit.
    if (holders_[i] < parts_ || point.end == PointEnd::kCancelled)
      point.end = PointEnd::kCancelled;
    else
      point.end = reached_[i] ? PointEnd::kErrorTarget : PointEnd::kBitLimit;
  }
  // Any one reason is enough: a part that was partial itself, planned points that nobody ran,
  // shards that are missing, or a point that ended as stopped.
  merged.partial = merged.partial || merged.points.size() < sum_.points.size() ||
                   merged.shards.size() < count ||
                   std::any_of(merged.points.begin(), merged.points.end(),
                               [](const PointResult& point) { return point.end == PointEnd::kCancelled; });
  return merged;
}

// Merges results already in memory and always accepts incomplete sets, so callers must look at the
// partial flag. Refusals name the parts by position, starting with "part 1", and an empty span is
// refused by Finish.
SweepResult MergeShards(std::span<const SweepResult> parts) {
  ResultsMerge merge(true);
  for (std::size_t k = 0; k < parts.size(); ++k) merge.Add("part " + std::to_string(k + 1), parts[k]);
  return merge.Finish();
}

}  // namespace vorlund::lab
