#pragma once

#include <cstdint>
#include <cstring>

// The pixel operations that tell the members of a family apart. Each walk is written once as a template
// over one of these; the compiler inlines the operation, so the loop stays as tight as a hand-written one.

struct SetOp {
  std::uint8_t colour;
  void operator()(std::uint8_t& p) const { p = colour; }
};

struct XorOp {
  std::uint8_t colour;
  void operator()(std::uint8_t& p) const { p ^= colour; }
};

struct IncWrapOp {
  void operator()(std::uint8_t& p) const { ++p; }
};

struct DecWrapOp {
  void operator()(std::uint8_t& p) const { --p; }
};

struct IncSatOp {
  void operator()(std::uint8_t& p) const { p = static_cast<std::uint8_t>(p + (p != 255)); }
};

struct DecSatOp {
  void operator()(std::uint8_t& p) const { p = static_cast<std::uint8_t>(p - (p != 0)); }
};

struct AddSatOp {
  std::uint8_t amount;
  void operator()(std::uint8_t& p) const {
    const unsigned sum = p + amount;
    p = static_cast<std::uint8_t>(sum > 255 ? 255 : sum);
  }
};

struct SubSatOp {
  std::uint8_t amount;
  void operator()(std::uint8_t& p) const { p = static_cast<std::uint8_t>(p > amount ? p - amount : 0); }
};

// Two horizontally adjacent pixels of one colour as one 16-bit store; memcpy keeps it free of aliasing
// and alignment faults and compiles to a single store.
inline void StorePair(std::uint8_t* p, std::uint8_t colour) {
  const std::uint16_t pair = static_cast<std::uint16_t>(colour * 0x0101u);
  std::memcpy(p, &pair, sizeof pair);
}
