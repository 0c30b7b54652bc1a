#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// Colour and amount arguments carry their byte in the low 8 bits of an int.
constexpr std::uint8_t LowByte(int value) {
  return static_cast<std::uint8_t>(value);
}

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

// The style word of the styled lines: bit 0 decides the pixel (1 sets it, 0 leaves it), then the word
// rotates right by one. The caller keeps the word, so consecutive lines continue one pattern.
struct StyledSetOp {
  std::uint8_t colour;
  std::uint16_t style;
  void operator()(std::uint8_t& p) {
    // A select rather than a branch: pattern bits are as good as random to the predictor.
    const auto keep = static_cast<std::uint8_t>((style & 1u) - 1u);
    p = static_cast<std::uint8_t>((p & keep) | (colour & ~keep));
    style = std::rotr(style, 1);
  }
};

// Two horizontally adjacent pixels of one colour as one 16-bit store; memcpy keeps it free of aliasing
// and alignment faults and compiles to a single store.
inline void StorePair(std::uint8_t* p, std::uint8_t colour) {
  const std::uint16_t pair = static_cast<std::uint16_t>(colour * 0x0101u);
  std::memcpy(p, &pair, sizeof pair);
}
