#include "labengine/model/target.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

#include "labengine/errors.h"

namespace vorlund::lab {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

int ParseCoefficient(std::string_view entry, std::size_t position) {
  const std::string_view trimmed = Trim(entry);
  const std::string where = "target entry " + std::to_string(position + 1);
  if (trimmed.empty()) throw InputError(where + " is empty");
  std::string_view digits = trimmed;
  if (digits.front() == '+') digits.remove_prefix(1);
  long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc::result_out_of_range)
    throw InputError(where + " (" + std::string(trimmed) + ") is out of range: |h| must be at most " +
                     std::to_string(kMaxCoefficient));
  if (error != std::errc() || end != digits.data() + digits.size())
    throw InputError(where + " (" + std::string(trimmed) + ") is not an integer");
  if (value < -kMaxCoefficient || value > kMaxCoefficient)
    throw InputError(where + " (" + std::string(trimmed) + ") is out of range: |h| must be at most " +
                     std::to_string(kMaxCoefficient));
  return static_cast<int>(value);
}

}  // namespace

int Target::energy() const {
  int sum = 0;
  for (const int h : coefficients) sum += h * h;
  return sum;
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

Target MakeTarget(std::vector<int> coefficients, std::string name) {
  if (coefficients.empty()) throw InputError("the target has no coefficients");
  if (coefficients.size() > static_cast<std::size_t>(kMaxMemory) + 1)
    throw InputError("the target is too long: " + std::to_string(coefficients.size()) +
                     " coefficients, at most " + std::to_string(kMaxMemory + 1) + " (memory " +
                     std::to_string(kMaxMemory) + ")");
  for (std::size_t i = 0; i < coefficients.size(); ++i)
    if (coefficients[i] < -kMaxCoefficient || coefficients[i] > kMaxCoefficient)
      throw InputError("target coefficient h" + std::to_string(i) + " = " + std::to_string(coefficients[i]) +
                       " is out of range: |h| must be at most " + std::to_string(kMaxCoefficient));
  if (std::all_of(coefficients.begin(), coefficients.end(), [](int h) { return h == 0; }))
    throw InputError("the target's coefficients are all zero");
  if (coefficients.front() == 0) throw InputError("the target's first coefficient h0 is zero");
  Target target{std::move(name), std::move(coefficients)};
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

  if (trimmed.find(',') == std::string_view::npos &&
      std::isalpha(static_cast<unsigned char>(trimmed.front())))
    throw InputError("unknown target \"" + std::string(trimmed) +
                     "\": use dicode, PR4, EPR4, E2PR4 or a list of integers such as 1,0,-1");
  std::vector<int> coefficients;
  std::size_t begin = 0;
  while (true) {
    const std::size_t comma = trimmed.find(',', begin);
    const std::string_view entry =
        trimmed.substr(begin, comma == std::string_view::npos ? comma : comma - begin);
    if (coefficients.size() > static_cast<std::size_t>(kMaxMemory))
      throw InputError("the target is too long: at most " + std::to_string(kMaxMemory + 1) + " coefficients");
    coefficients.push_back(ParseCoefficient(entry, coefficients.size()));
    if (comma == std::string_view::npos) break;
    begin = comma + 1;
  }
  return MakeTarget(std::move(coefficients));
}

std::string FormatCoefficients(const Target& target) {
  std::string text;
  for (std::size_t i = 0; i < target.coefficients.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(target.coefficients[i]);
  }
  return text;
}

}  // namespace vorlund::lab
