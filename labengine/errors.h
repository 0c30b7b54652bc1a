#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorlund::lab {

// Every bad input the engine is given (a target list, an SNR, a count, a shard, a detector that does not
// fit the target) is refused with this exception before anything is computed; what() names the problem.
class InputError : public std::invalid_argument {
 public:
  explicit InputError(const std::string& message) : std::invalid_argument(message) {}
};

// The answer to "can this run here?": nothing when it can, otherwise the reason, worded for a message.
using Refusal = std::optional<std::string>;

// A value as a message shows it: in quotes, cut short when long, so a pasted file does not fill the screen.
std::string Quoted(std::string_view value);

}  // namespace vorlund::lab
