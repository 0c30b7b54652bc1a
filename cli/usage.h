#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "CLI/CLI.hpp"

// What the commands share in how they read and explain their options.

// The exit statuses, as every --help ends with them.
inline constexpr const char* kExitStatusHelp =
    "Exit status: 0 done, 1 the work failed (said on standard error), 2 a usage error (one line); a reader "
    "that closes the pipe early (as head does) ends the program by SIGPIPE, status 141 in a shell.";

// A footer: the command's notes, its examples one per line, then the exit statuses.
std::string Footer(const std::string& notes, std::initializer_list<const char*> examples);

// Accepts one of `choices` and otherwise says which were expected: "\"xml\" is not text, csv or json".
CLI::Validator OneOf(const std::vector<std::string>& choices);

// Accepts a whole number from lowest to highest in plain notation.
CLI::Validator WholeNumber(std::uint64_t lowest, std::uint64_t highest);

// The first argument after the command's name that looks like an option of none of its options, said as
// "unknown option --frob; did you mean --from?", or empty. Values that are negative numbers are not
// options; after "--" nothing is.
std::string UnknownOption(const CLI::App& command, const std::vector<std::string>& arguments);

// "unknown command \"word\"", with the nearest command's name when one is close.
std::string UnknownCommand(const CLI::App& app, const std::string& word);
