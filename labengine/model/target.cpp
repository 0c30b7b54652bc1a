/*
 * Turns text or coefficient lists into checked targets and writes targets back as text.
 * ParseTarget tries the built-in names first, then splits the text with Entries, reads the pieces
 * with ParseCoefficient and hands the numbers to MakeTarget, which makes the final checks and
 * settles the name. ParseTargetChoice stands in front of it, taking the gpr names itself and
 * passing other text on. No state is kept between calls, and refused input ends in InputError.
 */
#include "labengine/model/target.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "labengine/errors.h"

namespace vorlund::lab {

namespace {

// std::tolower is undefined for negative values other than EOF and char may be signed, hence the
// cast through unsigned char.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool IsSpace(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The result views the caller's characters and must not outlive them; text of nothing but spaces
// comes back empty.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string OutOfRange(const std::string& what) {
  // Formatting a one-coefficient target writes the bound as "8", where std::to_string would give
  // "8.000000".
  return what + " is out of range: |h| must be at most " + FormatCoefficients({{}, {kMaxCoefficient}});
}

double ParseCoefficient(std::string_view entry, std::size_t position) {
  const std::string_view trimmed = Trim(entry);
  const std::string where = "target entry " + std::to_string(position + 1);
  if (trimmed.empty()) throw InputError(where + " is empty");
  const std::string quoted = where + " (" + std::string(trimmed) + ")";
  std::string_view digits = trimmed;
  // std::from_chars takes a leading minus but no plus, so "+0.5" loses its sign here while the
  // messages keep the entry as typed.
  if (digits.front() == '+') digits.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc::result_out_of_range) throw InputError(OutOfRange(quoted));
  // std::from_chars stops at the first character it cannot use: "1x" reads as 1 without an error,
  // and only the comparison of end rejects it.
  if (error != std::errc() || end != digits.data() + digits.size())
    throw InputError(quoted + " is not a number");
  // std::from_chars also reads "inf" and "nan"; a NaN would slip past the bound below, since
  // comparing it with > is false.
  if (!std::isfinite(value)) throw InputError(quoted + " is not finite");
  if (std::abs(value) > kMaxCoefficient) throw InputError(OutOfRange(quoted));
  return value;
}

// Entries separated by commas, or by spaces where the text has no comma.
std::vector<std::string_view> Entries(std::string_view text) {
  std::vector<std::string_view> entries;
  const bool commas = text.find(',') != std::string_view::npos;
  std::size_t begin = 0;
  while (true) {
    std::size_t end = begin;
    if (commas) {
      end = text.find(',', begin);
    } else {
      while (end < text.size() && !IsSpace(text[end])) ++end;
    }
    // No separator is left, so the rest is the last entry. Empty pieces between commas are kept:
    // "1,,2" gives "1", "" and "2", and ParseCoefficient then reports entry 2 as empty. A trailing
    // comma likewise leaves an empty last entry.
    if (end == std::string_view::npos || end >= text.size()) {
      entries.push_back(text.substr(begin));
      return entries;
    }
    entries.push_back(text.substr(begin, end - begin));
    begin = end + 1;
    // A run of spaces counts as one separator. ParseTarget trims the text first, so no empty entry
    // arises at its end.
    if (!commas)
      while (begin < text.size() && IsSpace(text[begin])) ++begin;
  }
}

}  // namespace

// For E2PR4 this is 1 + 4 + 0 + 4 + 1 = 10.
double Target::energy() const {
  double sum = 0.0;
  for (const double h : coefficients) sum += h * h;
  return sum;
}

bool Target::integer() const {
  return std::all_of(coefficients.begin(), coefficients.end(), [](double h) { return h == std::round(h); });
}

Target Dicode() {
  return {"dicode", {1, -1}};
}
Target Pr4() {
  return {"PR4", {1, 0, -1}};
}
Target Epr4() {
  return {"EPR4", {1, 1, -1, -1}};
}
Target E2pr4() {
  return {"E2PR4", {1, 2, 0, -2, -1}};
}
std::vector<Target> BuiltInTargets() {
  return {Dicode(), Pr4(), Epr4(), E2pr4()};
}

Target MakeTarget(std::vector<double> coefficients, std::string name) {
  if (coefficients.empty()) throw InputError("the target has no coefficients");
  if (coefficients.size() > static_cast<std::size_t>(kMaxMemory) + 1)
    throw InputError("the target is too long: " + std::to_string(coefficients.size()) +
                     " coefficients, at most " + std::to_string(kMaxMemory + 1) + " (memory " +
                     std::to_string(kMaxMemory) + ")");
  for (std::size_t i = 0; i < coefficients.size(); ++i) {
    double& h = coefficients[i];
    const std::string what = "target coefficient h" + std::to_string(i);
    if (!std::isfinite(h)) throw InputError(what + " is not finite");
    if (std::abs(h) > kMaxCoefficient)
      throw InputError(OutOfRange(what + " = " + FormatCoefficients({{}, {h}})));
    h += 0.0;  // turns -0 into 0, which formats as 0
  }
  // Tested before h0 alone, so that 0,0 is reported as all zero and not merely as starting with
  // zero.
  if (std::all_of(coefficients.begin(), coefficients.end(), [](double h) { return h == 0.0; }))
    throw InputError("the target's coefficients are all zero");
  if (coefficients.front() == 0.0) throw InputError("the target's first coefficient h0 is zero");
  Target target{std::move(name), std::move(coefficients)};
  // A name passed in is kept even when the coefficients are those of a built-in target; only an
  // unnamed list is matched, by exact equality.
  if (!target.name.empty()) return target;
  // A list that is a built-in target gets its name, so the same target reads the same in every result.
  for (const Target& built_in : BuiltInTargets())
    if (built_in.coefficients == target.coefficients) return built_in;
  target.name = FormatCoefficients(target);
  return target;
}

Target ParseTarget(std::string_view text) {
  const std::string_view trimmed = Trim(text);
  if (trimmed.empty()) throw InputError("the target is empty");
  const std::string lower = Lower(trimmed);
  for (Target& built_in : BuiltInTargets())
    if (Lower(built_in.name) == lower) return built_in;

  // A single word that starts with a letter is taken for a mistyped name, so "PR5" gets the list
  // of known ones. "x,1" has a comma and goes on, to fail as entry 1.
  if (trimmed.find_first_of(", \t") == std::string_view::npos &&
      std::isalpha(static_cast<unsigned char>(trimmed.front())))
    throw InputError("unknown target \"" + std::string(trimmed) +
                     "\": use dicode, PR4, EPR4, E2PR4 or a list of numbers such as 1,0,-1 or 1,-0.09,-0.68");
  const std::vector<std::string_view> entries = Entries(trimmed);
  // MakeTarget checks the length too, but checking before the entries are read reports an overlong
  // list as such even when one of its entries is bad.
  if (entries.size() > static_cast<std::size_t>(kMaxMemory) + 1)
    throw InputError("the target is too long: " + std::to_string(entries.size()) + " coefficients, at most " +
                     std::to_string(kMaxMemory + 1));
  std::vector<double> coefficients;
  coefficients.reserve(entries.size());
  for (const std::string_view entry : entries)
    coefficients.push_back(ParseCoefficient(entry, coefficients.size()));
  return MakeTarget(std::move(coefficients));
}

std::string FormatCoefficients(const Target& target) {
  std::string text;
  for (std::size_t i = 0; i < target.coefficients.size(); ++i) {
    if (i > 0) text += ',';
    // The shortest text that reads back to the same double: "1", "-0.09".
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, target.coefficients[i]);
    text.append(buffer, error == std::errc() ? end : buffer);
  }
  return text;
}

TargetChoice::TargetChoice(const Target& fixed)
    : name(fixed.name), coefficients(fixed.coefficients.begin(), fixed.coefficients.end()) {}

TargetChoice::TargetChoice(std::string name, std::vector<double> coefficients, int generalized_length)
    : name(std::move(name)), coefficients(std::move(coefficients)), generalized_length(generalized_length) {}

Target TargetChoice::fixed() const {
  if (generalized())
    throw InputError("the generalized target " + name + " has no coefficients until designed");
  // The fields are public and a default-constructed choice has no coefficients, so the invariants
  // are checked again here.
  return MakeTarget(coefficients, name);
}

TargetChoice ParseTargetChoice(std::string_view text) {
  const std::string lower = Lower(text);
  if (lower.starts_with("gpr")) {
    const std::string digits = lower.substr(3);
    // Exactly one digit may follow, so "gpr10" is refused without any number to overflow. "GPR4"
    // yields the name "gpr4", length 4 and no coefficients.
    const bool number = digits.size() == 1 && std::isdigit(static_cast<unsigned char>(digits[0]));
    const int length = number ? digits[0] - '0' : 0;
    if (!number || length < kMinGeneralizedLength || length > kMaxGeneralizedLength)
      throw InputError("unknown target '" + std::string(text) + "': a generalized target is gpr3 to gpr7");
    return {lower, {}, length};
  }
  return ParseTarget(text);
}

}  // namespace vorlund::lab
