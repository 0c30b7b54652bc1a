/*
 * Builds the CLI11 validators and the help and error text that the commands share. A validator
 * accepts by returning an empty string and refuses by returning the message; the transforms also
 * rewrite the text in place before CLI11 converts it. UnknownOption and UnknownCommand work on the
 * raw words instead, matching them against the names registered with CLI11 and asking Nearest for
 * a suggestion, so options and subcommands must be registered before either is called.
 */
#include "cli/usage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "cli/arguments.h"
#include "labengine/errors.h"

namespace {

using vorlund::lab::Quoted;

// Commas join the choices except before the final one, which gets `last`: three give "text, csv or
// json", two give "csv or json", and a single one stands alone.
std::string Alternatives(const std::vector<std::string>& choices, const char* last = " or ") {
  std::string text;
  for (std::size_t k = 0; k < choices.size(); ++k) {
    if (k > 0) text += k + 1 == choices.size() ? last : ", ";
    text += choices[k];
  }
  return text;
}

// "--snr" and "-q" of each option the command has, --help included, and those that take a value.
struct OptionNames {
  std::vector<std::string> all;
  std::vector<std::string> valued;
};

// CLI11 keeps names without their dashes, so they are put back here to compare with arguments as
// typed. A flag has type size 0 and so stays out of `valued`.
OptionNames NamesOf(const CLI::App& command) {
  OptionNames names;
  for (const CLI::Option* option : command.get_options()) {
    std::vector<std::string> spelled;
    for (const std::string& name : option->get_lnames()) spelled.push_back("--" + name);
    for (const std::string& name : option->get_snames()) spelled.push_back("-" + name);
    names.all.insert(names.all.end(), spelled.begin(), spelled.end());
    if (option->get_type_size() > 0) names.valued.insert(names.valued.end(), spelled.begin(), spelled.end());
  }
  return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The whole text must parse: "-3.5" is a number, "-3x" is not. "-inf" parses but is not finite, so
// UnknownOption looks at it as an option.
bool IsNumber(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && std::isfinite(value);
}

}  // namespace

std::string Footer(const std::string& notes, std::initializer_list<const char*> examples) {
  std::string footer = notes + "\n\nExamples:\n";
  for (const char* example : examples) footer.append("  ").append(example).append("\n");
  return footer + "\n" + kExitStatusHelp + "\n";
}

CLI::Validator OneOf(const std::vector<std::string>& choices) {
  // The list is captured by value because the validator is run after this call has returned.
  return {[choices](const std::string& value) -> std::string {
            for (const std::string& choice : choices)
              if (value == choice) return {};
            return Quoted(value) + " is not " + Alternatives(choices);
          },
          ""};
}

CLI::Validator WholeNumber(std::uint64_t lowest, std::uint64_t highest) {
  return {[lowest, highest](std::string& text) -> std::string {
            try {
              text = std::to_string(ParseWholeNumber(text, lowest, highest));
            } catch (const UsageError& error) {
              return error.what();
            }
            return {};
          },
          ""};
}

CLI::Validator Count() {
  return {[](std::string& text) -> std::string {
            try {
              text = std::to_string(ParseCount(text));
            } catch (const UsageError& error) {
              return error.what();
            }
            return {};
          },
          ""};
}

CLI::Validator Number(double lowest, double highest, bool lowest_excluded) {
  return {[lowest, highest, lowest_excluded](const std::string& text) -> std::string {
            try {
              (void)ParseNumber(text, lowest, highest, lowest_excluded);
            } catch (const UsageError& error) {
              return error.what();
            }
            return {};
          },
          ""};
}

std::string UnknownOption(const CLI::App& command, const std::vector<std::string>& arguments) {
  const OptionNames names = NamesOf(command);
  bool value = false;  // the argument is the value of the option before it
  for (const std::string& argument : arguments) {
    // The exchange clears the flag as it tests it, so exactly one argument is skipped, even one
    // that begins with a dash.
    if (std::exchange(value, false)) continue;
    if (argument == "--") return {};
    if (argument.size() < 2 || argument[0] != '-' || IsNumber(argument)) continue;
    const std::string name = argument.substr(0, argument.find('='));
    if (Has(names.all, name)) {
      // If --snr takes a value, "--snr" alone marks the next argument as that value, while
      // "--snr=5" is longer than its name, carries the value itself and marks nothing.
      value = name.size() == argument.size() && Has(names.valued, name);
      continue;
    }
    // "-qv": CLI11 takes joined short flags, so each letter must be one.
    if (name[1] != '-' && name.size() > 2 && std::all_of(name.begin() + 1, name.end(), [&names](char letter) {
          return Has(names.all, std::string("-") + letter);
        }))
      continue;
    std::string message = "unknown option " + (name.size() > 40 ? Quoted(name) : name);
    if (const std::string nearest = Nearest(name, names.all); !nearest.empty())
      message += "; did you mean " + nearest + "?";
    return message;
  }
  return {};
}

std::string UnknownCommand(const CLI::App& app, const std::string& word) {
  std::vector<std::string> commands;
  // The empty filter makes CLI11 return every registered subcommand; the overload without an
  // argument gives only those already parsed.
  for (const CLI::App* command : app.get_subcommands({})) commands.push_back(command->get_name());
  const std::string nearest = Nearest(word, commands);
  return "unknown command " + Quoted(word) +
         (nearest.empty() ? "; the commands are " + Alternatives(commands, " and ")
                          : "; did you mean " + nearest + "?");
}
