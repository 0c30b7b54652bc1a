#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorlund::lab {

inline constexpr int kMaxMemory = 6;          // so at most 64 trellis states
inline constexpr double kMaxCoefficient = 8;  // |h_i| bound
inline constexpr int kMaxStates = 1 << kMaxMemory;

// A partial-response target h(D) = h0 + h1 D + ... + hm D^m with real coefficients: the integer classics
// (PR4, E2PR4) and generalized targets an equalizer is designed to, such as [1, -0.09, -0.68].
// Invariants (checked by MakeTarget/ParseTarget): 1 <= size <= kMaxMemory + 1, h0 != 0, every hi finite
// with |hi| <= 8.
struct Target {
  std::string name;                  // "PR4", "E2PR4", or the user's list for a custom target
  std::vector<double> coefficients;  // h0 ... hm

  int memory() const { return static_cast<int>(coefficients.size()) - 1; }
  int states() const { return 1 << memory(); }
  // Matched-filter bound: the squared distance of a single isolated bit error, sum of hi^2.
  double energy() const;
  bool integer() const;  // every coefficient a whole number
  friend bool operator==(const Target&, const Target&) = default;
};

Target Dicode();  // [1, -1]
Target Pr4();     // [1, 0, -1], the window's channel and the default
Target Epr4();    // [1, 1, -1, -1]
Target E2pr4();   // [1, 2, 0, -2, -1]
std::vector<Target> BuiltInTargets();

// Checks the invariants; throws InputError naming the problem (empty, all zero, h0 = 0, too long, not
// finite, out of range). Without a name, a built-in target's coefficients get its name, others their list.
Target MakeTarget(std::vector<double> coefficients, std::string name = {});

// A built-in name (case-insensitive: dicode, pr4, epr4, e2pr4) or a list of numbers separated by commas
// ("1,2,0,-2,-1", "1, -0.09, -0.68") or, without commas, by spaces ("1 0.5 -0.5"). Throws InputError naming
// the problem, including entries that are not numbers.
Target ParseTarget(std::string_view text);

// "1,0,-1" or "1,-0.09,-0.68": the list form ParseTarget reads back to the same doubles.
std::string FormatCoefficients(const Target& target);

inline constexpr int kMinGeneralizedLength = 3;
inline constexpr int kMaxGeneralizedLength = 7;

// What a run is asked to detect on: a fixed target, or a generalized one of M coefficients that the
// equalizer's design chooses anew at each point of the physical channel (monic, g0 = 1). A fixed Target is
// a choice of its own, so it converts.
struct TargetChoice {
  std::string name;                  // "PR4", "gpr4", or the user's list
  std::vector<double> coefficients;  // the fixed target; empty for a generalized one
  int generalized_length = 0;        // M for a generalized target, 0 for a fixed one

  TargetChoice() = default;
  // cppcheck-suppress noExplicitConstructor ; a fixed target is a choice
  TargetChoice(const Target& fixed);  // NOLINT(google-explicit-constructor): a fixed target is a choice
  TargetChoice(std::string name, std::vector<double> coefficients, int generalized_length);

  bool generalized() const { return generalized_length > 0; }
  // The fixed target (MakeTarget's checks); InputError for a generalized one, which has none until designed.
  Target fixed() const;
  friend bool operator==(const TargetChoice&, const TargetChoice&) = default;
};

// "gpr3" .. "gpr7" (case-insensitive), or what ParseTarget reads (pr4, epr4, e2pr4, dicode, a list).
// Throws InputError naming the problem ("gpr2", a target longer than 7, ...).
TargetChoice ParseTargetChoice(std::string_view text);

}  // namespace vorlund::lab
