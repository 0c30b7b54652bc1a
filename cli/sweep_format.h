#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "labengine/sweep/sweep.h"

// A sweep result as the files `ber` writes and `ber-merge` reads. JSON carries everything a merge needs:
// the parameters, the shards summed, every point's counts, event histogram and example events, and the
// figures derived from them (BER, 95 % interval, d2min and the most frequent events).

inline constexpr const char* kSweepFormat = "vorlund-ber";
inline constexpr int kSweepFormatVersion = 1;

nlohmann::json SweepToJson(const vorlund::lab::SweepResult& result);

// Throws std::runtime_error (InputError included) saying what is missing or wrong.
vorlund::lab::SweepResult SweepFromJson(const nlohmann::json& json);

// One line per point with the figures (no histogram); a cancelled point's "end" is "stopped".
std::string SweepToCsv(const vorlund::lab::SweepResult& result);

// The file `ber` and `ber-merge` write for --format: "csv", or else JSON indented by one; either ends in a
// newline.
std::string SweepText(const vorlund::lab::SweepResult& result, const std::string& format);
