/*
 * Runs small sweeps and takes their results through the JSON writer and reader, the CSV writer and
 * the merge of shards. Most tests start from one cached shard, turn it into text or a JSON tree,
 * change a copy, and check what reading gives back or which InputError it raises. The merge tests
 * rely on a sweep giving the same counts whole or split, so the fixture must not stop early on
 * errors. Refusals are matched by a fragment of the message, so rewording a message in the library
 * can fail a test here.
 */
#include "labengine/results/results.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>
#include <string>

#include "labengine/errors.h"
#include "tests/labengine/same_counts.h"

namespace vorlund::lab {
namespace {

using nlohmann::json;

// Two SNRs and two variants give a plan of 4 points, a number that the refusal messages below
// quote.
SweepParameters SmallSweep(std::vector<double> snr_db = {4.0, 6.0}) {
  SweepParameters p;
  p.target = Pr4();
  p.snr_db = std::move(snr_db);
  p.variants = {{DetectorKind::kViterbi, Precoder::kTarget}, {DetectorKind::kThreshold, Precoder::kOff}};
  p.seed = 7;
  p.min_errors = std::numeric_limits<std::uint64_t>::max();  // every chunk runs
  // Not a multiple of the chunk size: four chunks of 4096 cover 16,384 bits and leave 3,617 for a
  // short last one, so uneven chunks are exercised too.
  p.max_bits = 20'001;
  p.chunk_bits = 4096;
  return p;
}

// The sweep runs on the first call and is shared by the tests in this process. The reference is
// const, so a test that needs other values copies the result first.
const SweepResult& Shard1Of2() {
  static const SweepResult result = RunSweep(SmallSweep(), {1, 2});
  return result;
}

TEST(ResultsTest, JsonReadsBackWhatWasWritten) {
  const SweepResult& written = Shard1Of2();
  const SweepResult read = ReadResults(ResultsJson(written));
  EXPECT_EQ(read.parameters, written.parameters);
  EXPECT_EQ(read.shards, written.shards);
  EXPECT_EQ(read.partial, written.partial);
  testing::ExpectSameCounts(written, read);
  EXPECT_GT(read.points[0].histogram.events, 0u);  // the histogram was exercised
}

// Every field of a row, quotes honoured.
std::vector<std::string> CsvRow(const std::string& line) {
  // Starting with one empty field means that each comma only has to open the next, so an empty
  // field at the end of a line is kept.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (line[k] == '"') {
      // Inside quotes, a doubled quote stands for one quote character; the extra step skips its
      // second half. Any other quote opens or closes the quoted part, so "1,0,-1" in quotes comes
      // back as a single field.
      if (quoted && k + 1 < line.size() && line[k + 1] == '"') {
        fields.back() += '"';
        ++k;
      } else {
        quoted = !quoted;
      }
    } else if (line[k] == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += line[k];
    }
  }
  return fields;
}

TEST(ResultsTest, CsvNumbersAreShortestAndReadBackExactly) {
  SweepResult result = Shard1Of2();
  // 0.1 + 0.2 needs 17 digits to read back exactly and 1e-300 needs an exponent, so a fixed number
  // of digits or decimals would lose one or the other.
  result.parameters.snr_db = {0.1 + 0.2, 1e-300};
  result.points[0].snr_db = 0.1 + 0.2;
  result.points[2].snr_db = 1e-300;
  result.partial = true;
  const std::string csv = ResultsCsv(std::span(&result, 1));
  std::vector<std::string> lines;
  // Only text ended by a newline is taken as a line, so a last row without one would be missing
  // and the size check below would fail.
  for (std::size_t start = 0, end; (end = csv.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(csv.substr(start, end - start));
  ASSERT_EQ(lines.size(), 1 + result.points.size());
  const std::vector<std::string> header = CsvRow(lines[0]);
  for (std::size_t i = 0; i < result.points.size(); ++i) {
    const std::vector<std::string> row = CsvRow(lines[i + 1]);
    ASSERT_EQ(row.size(), header.size()) << lines[i + 1];
    const PointResult& point = result.points[i];
    EXPECT_EQ(row[1], "1,0,-1");  // quoted, read back whole
    // Columns are found by name, so their order may change. A name not in the header gives
    // header.size(), which the bound check in the loop catches because row and header have equal
    // length.
    const auto at = [&](const char* name) {
      return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    for (const auto& [column, value] :
         {std::pair{at("snr_db"), point.snr_db}, std::pair{at("sigma"), point.sigma},
          std::pair{at("ber"), point.ber()}, std::pair{at("bit_errors_per_event"), point.errors_per_event()},
          std::pair{at("ci95_lower"), point.confidence().lower},
          std::pair{at("ci95_upper"), point.confidence().upper}}) {
      ASSERT_LT(column, row.size());
      double read = 0.0;
      const std::string& text = row[column];
      ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), read).ec, std::errc{}) << text;
      EXPECT_EQ(read, value) << header[column];
      // No shorter text names the same double.
      for (int digits = 1; digits < 17; ++digits) {
        // Precisions are tried from 1 digit up, and the first that reads back to the same double
        // sets the longest text allowed. If none up to 16 does, as for 0.1 + 0.2, there is nothing
        // shorter to compare with. to_chars writes no terminating zero, so the end pointer marks
        // the length.
        char shorter[40];
        const auto end =
            std::to_chars(shorter, shorter + sizeof shorter, value, std::chars_format::general, digits);
        double back = 0.0;
        std::from_chars(shorter, end.ptr, back);
        if (back == value) {
          EXPECT_LE(text.size(), static_cast<std::size_t>(end.ptr - shorter)) << text;
          break;
        }
      }
    }
    EXPECT_EQ(row[at("snr_definition")], "unit");
    EXPECT_EQ(row.back(), "yes");
  }
  EXPECT_NE(csv.find(",0.30000000000000004,"), std::string::npos);  // a sum that is not 0.3 stays so
  EXPECT_NE(csv.find(",1e-300,"), std::string::npos);
}

// A shard file with one change, refused with a message naming the change.
struct ReadCase {
  // Names the case in the trace when a check fails.
  const char* what;
  // Edits a parsed copy of a good shard in place.
  std::function<void(json&)> spoil;
  // A fragment that must occur somewhere in the error's message, not the whole of it.
  const char* said;
};

TEST(ResultsTest, ReadingRefusesWhatIsNotAnHonestShard) {
  const ReadCase cases[] = {
      {"a point deleted", [](json& j) { j["points"].erase(1); }, "holds 3 of the plan's 4 points"},
      {"negative bits", [](json& j) { j["points"][0]["bits"] = -5; }, "points[0].bits is negative (-5)"},
      {"bits -1", [](json& j) { j["points"][0]["bits"] = -1; }, "points[0].bits is negative"},
      {"a float count", [](json& j) { j["points"][0]["bit_errors"] = 1.5; }, "not a whole number"},
      {"a huge histogram count", [](json& j) { j["points"][0]["histogram"]["counts"]["-"] = 1e201; },
       "histogram.counts.- is 1e+201, not a whole number"},
      {"a negative seed", [](json& j) { j["parameters"]["seed"] = -1.5; }, "parameters.seed is -1.5"},
      {"more errors than bits",
       [](json& j) { j["points"][0]["bit_errors"] = j["points"][0]["bits"].get<std::uint64_t>() + 1; },
       "points[0].bit_errors is"},
      {"more bits than the shard holds", [](json& j) { j["points"][0]["bits"] = 1'000'000; },
       "points[0].bits is"},
      {"a pattern with a comma", [](json& j) { j["points"][0]["histogram"]["counts"]["+,\n-"] = 1; },
       "an error pattern holds only"},
      {"an example's pattern", [](json& j) { j["points"][0]["examples"][0]["pattern"] = "0+"; },
       "examples[0].pattern is not an error pattern"},
      {"events not the sum", [](json& j) { j["points"][0]["histogram"]["events"] = 0; }, "histogram"},
      {"counts that add up to fewer than the events",
       [](json& j) {
         // Dropping one pattern leaves the events total as it was, so the counts fall short of it
         // by that pattern's share.
         json& counts = j["points"][0]["histogram"]["counts"];
         counts.erase(counts.begin());
       },
       "points[0].histogram.events is not the sum of the counts"},
      {"more events than bit errors",
       [](json& j) {
         // Raises the events to one more than the bit errors: with 10 bit errors and 6 events,
         // more is 5 and the events become 11. The subtraction is unsigned and relies on the shard
         // having no more events than bit errors.
         json& point = j["points"][0];
         const auto more =
             point["bit_errors"].get<std::uint64_t>() + 1 - point["events"].get<std::uint64_t>();
         // All three numbers rise by the same amount, so the histogram still adds up and only the
         // rule of at least one bit error per event is broken.
         for (json* events :
              {&point["events"], &point["histogram"]["events"], &point["histogram"]["longer_events"]})
           *events = events->get<std::uint64_t>() + more;
       },
       "points[0].histogram.events is"},
      {"a huge coefficient", [](json& j) { j["parameters"]["target"]["coefficients"][0] = 1e300; },
       "out of range"},
      {"a coefficient in words", [](json& j) { j["parameters"]["target"]["coefficients"][1] = "half"; },
       "coefficients[1] is not a number"},
      {"an unknown SNR definition", [](json& j) { j["parameters"]["snr_definition"] = "watts"; },
       "parameters.snr_definition unknown SNR definition \"watts\""},
      {"another version", [](json& j) { j["version"] = 99; }, "version 99"},
      {"a pattern longer than the histogram's",
       [](json& j) { j["points"][0]["histogram"]["counts"]["+000000-"] = 1; },
       "is not an error pattern of 1 to 7 bits"},
      {"another longest pattern", [](json& j) { j["points"][0]["histogram"]["longest_pattern"] = 32; },
       "histogram.longest_pattern is not 7"},
      {"stopped but not partial", [](json& j) { j["points"][0]["end"] = "stopped"; }, "not marked partial"},
      {"an unknown end", [](json& j) { j["points"][0]["end"] = "done"; }, "\"done\""},
      {"a point out of place", [](json& j) { std::swap(j["points"][0], j["points"][2]); }, "not the point"},
      {"a shard twice",
       [](json& j) {
         j["shards"] = {"1/2", "1/2"};
       },
       "names a shard twice"},
  };
  const json shard = json::parse(ResultsJson(Shard1Of2()));
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that one change cannot hide behind an earlier one.
    json spoiled = shard;
    c.spoil(spoiled);
    try {
      (void)ReadResults(spoiled.dump());
      // Reached only if nothing was thrown. The failure is recorded without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "read without a word";
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
    }
  }
}

// Files from before SNR definitions and real targets: no definition (unit), the precoder of a variant named
// "+precoder"; the same file with a real target and another definition reads back as written.
TEST(ResultsTest, OlderFilesAndNewFieldsReadBack) {
  json older = json::parse(ResultsJson(Shard1Of2()));
  older["parameters"].erase("snr_definition");
  older["parameters"].erase("snr_formula");
  const SweepResult read = ReadResults(older.dump());
  EXPECT_EQ(read.parameters.snr_definition, SnrDefinition::kUnit);
  EXPECT_EQ(read.parameters.variants.front(), (Variant{DetectorKind::kViterbi, Precoder::kTarget}));
  // Whole coefficients are written as integers, without a decimal point.
  EXPECT_EQ(older["parameters"]["target"]["coefficients"].dump(), "[1,0,-1]");

  SweepParameters p = SmallSweep();
  p.target = MakeTarget({1, -0.09, -0.68});
  p.snr_definition = SnrDefinition::kEnergy;
  p.variants = {{DetectorKind::kViterbi, Precoder::kNrzi}};
  // More than one chunk of 4096 bits, so this short sweep still has a full chunk and a partial
  // one.
  p.max_bits = 5000;
  const SweepResult real = RunSweep(p);
  const json written = json::parse(ResultsJson(real));
  EXPECT_EQ(written["parameters"]["snr_definition"], "energy");
  EXPECT_EQ(written["points"][0]["precoder"], "nrzi");
  // Compared for equality, not nearness: the number in the JSON must name the very double that the
  // sweep used.
  EXPECT_EQ(written["points"][0]["sigma"].get<double>(), real.points[0].sigma);
  EXPECT_EQ(written["distance"][0]["searched_length"], kDefaultEventSearchLength);
  const SweepResult back = ReadResults(written.dump());
  EXPECT_EQ(back.parameters, real.parameters);
  EXPECT_EQ(back.points[1].sigma, real.points[1].sigma);
}

TEST(ResultsTest, ReadingNamesTheKindOfText) {
  const std::string whole = ResultsJson(Shard1Of2());
  // Texts that are not a shard for different reasons, each with its own message. "[1, 2]" is valid
  // JSON but not an object, and the exponent 551615 in the last case is far beyond what a double
  // can hold.
  const std::pair<std::string, const char*> cases[] = {
      {"", "empty"},
      {" \n", "empty"},
      {whole.substr(0, whole.size() / 2), "truncated JSON"},
      {"target,coefficients,detector\npr4,\"1,0,-1\",viterbi\n",
       "CSV, not a shard: run ber with --format json"},
      {"{\"format\": \"something else\"}", "not a \"vorlund-ber\" result"},
      {"[1, 2]", "not a \"vorlund-ber\" result"},
      {"\x89PNG\r\n", "not JSON"},
      {"{\"format\": \"vorlund-ber\", \"version\": 1e00551615}", "number too large"},
  };
  for (const auto& [text, said] : cases) {
    try {
      (void)ReadResults(text);
      ADD_FAILURE() << "read " << text.substr(0, 40);
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(said), std::string::npos) << error.what();
    }
  }
}

struct MergeCase {
  const char* what;
  // Each pair is run as its own sweep and added in this order, under the names shard1.json,
  // shard2.json and so on.
  std::vector<std::pair<SweepParameters, Shard>> shards;
  bool allow_partial;
  const char* said;
};

TEST(ResultsTest, MergeRefusesShardsThatDoNotMakeOneSweep) {
  SweepParameters other_seed = SmallSweep();
  other_seed.seed = 8;
  // The repeated shard and the foreign split are tried with partial merges allowed, to show that
  // this permission excuses only missing shards.
  const MergeCase cases[] = {
      {"other SNRs, the rest alike",
       {{SmallSweep({4, 6}), {1, 2}}, {SmallSweep({8, 10}), {2, 2}}},
       false,
       "parameters differ"},
      {"another seed", {{SmallSweep(), {1, 2}}, {other_seed, {2, 2}}}, false, "parameters differ"},
      {"a shard twice", {{SmallSweep(), {1, 2}}, {SmallSweep(), {1, 2}}}, true, "shard 1/2 is also in"},
      {"another split", {{SmallSweep(), {1, 2}}, {SmallSweep(), {2, 3}}}, true, "is not one of 2"},
      {"a shard missing", {{SmallSweep(), {1, 2}}}, false, "shard 2/2 is missing"},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The refusal may come while a text is added or at Finish, so both calls stand inside the try
    // block.
    ResultsMerge merge(c.allow_partial);
    try {
      for (std::size_t k = 0; k < c.shards.size(); ++k)
        merge.AddText("shard" + std::to_string(k + 1) + ".json",
                      ResultsJson(RunSweep(c.shards[k].first, c.shards[k].second)));
      (void)merge.Finish();
      ADD_FAILURE() << "merged without a word";
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
    }
  }
}

TEST(ResultsTest, MergeOfEveryShardEqualsTheWholeSweep) {
  const SweepResult whole = RunSweep(SmallSweep());
  ResultsMerge merge(false);
  // Shard 2 goes in before shard 1, yet the result must list them as 1/2, 2/2: the order of adding
  // leaves no trace.
  merge.AddText("b", ResultsJson(RunSweep(SmallSweep(), {2, 2})));
  merge.AddText("a", ResultsJson(Shard1Of2()));
  const SweepResult merged = merge.Finish();
  SweepResult expected = whole;
  // The whole sweep was not run as two shards, so its shard list is replaced before the
  // comparison. Comparing the JSON text then covers every field that is written.
  expected.shards = {{1, 2}, {2, 2}};
  EXPECT_EQ(ResultsJson(merged), ResultsJson(expected));

  // With partial merges allowed, one shard of two is enough. The result is marked partial but
  // still has a point for each place in the plan.
  ResultsMerge half(true);
  half.AddText("a", ResultsJson(Shard1Of2()));
  const SweepResult partial = half.Finish();
  EXPECT_TRUE(partial.partial);
  EXPECT_EQ(partial.points.size(), whole.points.size());
}

// A version-2 shard named patterns of up to 32 bits; read now, those longer than the histogram's join its
// bucket, so it merges with new shards into the whole sweep.
TEST(ResultsTest, Version2ShardsStillMerge) {
  const SweepResult whole = RunSweep(SmallSweep());
  json older = json::parse(ResultsJson(Shard1Of2()));
  older["version"] = 2;
  // Guards against a test that changes nothing: if no point had enough long events, the merge
  // below would pass without reading one old pattern.
  bool moved = false;
  for (json& point : older["points"]) {
    json& histogram = point["histogram"];
    histogram.erase("longest_pattern");
    const auto longer = histogram["longer_events"].get<std::uint64_t>();
    // Two events are the least that can be split over both patterns. With 5 in the bucket, 1 goes
    // to the 8-bit pattern and 4 to the 32-bit one, so the histogram's total stays the same.
    if (longer < 2) continue;
    // As version 2 wrote them: some of the bucket's events under patterns of 8 and 32 bits.
    histogram["counts"]["+000000-"] = 1;
    histogram["counts"][std::string(32, '+')] = longer - 1;
    histogram["longer_events"] = 0;
    moved = true;
  }
  ASSERT_TRUE(moved);  // the fixture has events longer than 7 bits
  ResultsMerge merge(false);
  merge.AddText("old", older.dump());
  merge.AddText("new", ResultsJson(RunSweep(SmallSweep(), {2, 2})));
  SweepResult merged = merge.Finish();
  // Equal counts mean that the renamed events returned to the bucket for long ones, since the
  // whole sweep never had them under a pattern.
  testing::ExpectSameCounts(whole, merged);

  older["points"][0]["histogram"]["counts"][std::string(33, '+')] = 1;
  EXPECT_THROW((void)ReadResults(older.dump()), InputError);
}

}  // namespace
}  // namespace vorlund::lab
