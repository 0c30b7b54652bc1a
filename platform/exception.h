#pragma once

#include <stdexcept>
#include <string>

// Base of the exceptions the layer raises; the application object shows its message.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};
