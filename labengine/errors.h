#pragma once

#include <stdexcept>
#include <string>

namespace vorlund::lab {

// Every bad input the engine is given (a target list, an SNR, a count, a shard, a detector that does not
// fit the target) is refused with this exception before anything is computed; what() names the problem.
class InputError : public std::invalid_argument {
 public:
  explicit InputError(const std::string& message) : std::invalid_argument(message) {}
};

}  // namespace vorlund::lab
