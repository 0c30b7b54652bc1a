#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "CLI/CLI.hpp"
#include "cli/arguments.h"
#include "labengine/errors.h"

// What the commands share in how they read and explain their options.

// The exit statuses, as every --help ends with them.
inline constexpr const char* kExitStatusHelp =
    "Exit status: 0 done, 1 the work failed (said on standard error), 2 a usage error (one line); a reader "
    "that closes the pipe early (as head does) ends the program by SIGPIPE, status 141 in a shell.";

// A footer: the command's notes, its examples one per line, then the exit statuses.
std::string Footer(const std::string& notes, std::initializer_list<const char*> examples);

// Accepts one of `choices` and otherwise says which were expected: "\"xml\" is not text, csv or json".
CLI::Validator OneOf(const std::vector<std::string>& choices);

// The checks and transforms below say what they refuse in the words of arguments.h, and the transforms
// hand CLI11 plain decimal digits: CLI11 reads a leading 0 as octal and knows no 1e9 for a whole number.

// A whole number from lowest to highest in plain notation (a transform).
CLI::Validator WholeNumber(std::uint64_t lowest, std::uint64_t highest);

// A count of at least 1, plain or scientific: 1e9 (a transform).
CLI::Validator Count();

// A finite number from lowest to highest; with `lowest_excluded`, above lowest (a check).
CLI::Validator Number(double lowest, double highest, bool lowest_excluded = false);

// An enum option: `read` (an engine reader such as lab::ParsePrecoder) turns the text into a value, whose
// number CLI11 is handed; what it refuses is the option's error (a transform).
template <class Read>
CLI::Validator EnumOf(Read read) {
  return {[read](std::string& text) -> std::string {
            try {
              text = std::to_string(static_cast<int>(read(text)));
            } catch (const vorlund::lab::InputError& error) {
              return error.what();
            } catch (const UsageError& error) {
              return error.what();
            }
            return {};
          },
          ""};
}

// An option in a form CLI11 has no type for (START:STEP:STOP, K/N, a run list): `read` turns its text
// (`Text`: std::string, or std::vector<std::string> for a repeated option) into `value` as CLI11 parses,
// and what it refuses is reported as CLI11's error naming the option.
template <class Text = std::string, class T, class Read>
CLI::Option* AddReadOption(CLI::App& command, const std::string& name, T& value, Read read,
                           const std::string& description) {
  return command.add_option_function<Text>(
      name,
      [name, &value, read](const Text& text) {
        try {
          value = read(text);
        } catch (const vorlund::lab::InputError& error) {
          throw CLI::ValidationError(name, error.what());
        } catch (const UsageError& error) {
          throw CLI::ValidationError(name, error.what());
        }
      },
      description);
}

// The first argument after the command's name that looks like an option of none of its options, said as
// "unknown option --frob; did you mean --from?", or empty. Values that are negative numbers are not
// options; after "--" nothing is.
std::string UnknownOption(const CLI::App& command, const std::vector<std::string>& arguments);

// "unknown command \"word\"", with the nearest command's name when one is close.
std::string UnknownCommand(const CLI::App& app, const std::string& word);
