#include "raster/line.h"

#include <bit>

#include "raster/pixel_ops.h"

namespace {

enum class Shape { kHorizontal, kVertical, kDiagonal, kXMajor, kYMajor };

// Ops that want to know whether a step moved both coordinates (the styled line) provide this hook.
template <class Op>
concept WatchesDiagonalSteps = requires(Op& op) {
  op.AfterStep(true);
};

// The one pixel walk of the family. Shape and direction are template arguments, so each of the sixteen
// cases gets a loop of its own that tests nothing but its counter. In the sloped shapes the carry out of
// the 16-bit accumulator moves the minor coordinate.
template <Shape S, int XSign, int YSign, class Op>
Op Walk(std::uint8_t* p, std::ptrdiff_t stride, unsigned n, std::uint16_t step, Op op) {
  constexpr bool kSloped = S == Shape::kXMajor || S == Shape::kYMajor;
  const std::ptrdiff_t xMove = XSign;
  const std::ptrdiff_t yMove = YSign < 0 ? -stride : stride;
  const std::ptrdiff_t majorMove = S == Shape::kDiagonal                            ? xMove + yMove
                                   : S == Shape::kHorizontal || S == Shape::kXMajor ? xMove
                                                                                    : yMove;
  const std::ptrdiff_t minorMove = S == Shape::kXMajor ? yMove : xMove;
  std::uint16_t accumulator = 0x8000;
  for (; n != 0; --n) {
    op(*p);
    p += majorMove;
    if constexpr (kSloped) {
      const unsigned sum = unsigned{accumulator} + step;
      accumulator = static_cast<std::uint16_t>(sum);
      const auto carry = static_cast<std::ptrdiff_t>(sum >> 16);
      p += minorMove & -carry;
      if constexpr (WatchesDiagonalSteps<Op>) op.AfterStep(carry != 0);
    } else if constexpr (S == Shape::kDiagonal && WatchesDiagonalSteps<Op>) {
      op.AfterStep(true);
    }
  }
  return op;
}

template <Shape S, class Op>
Op WalkToward(bool xDecreasing, bool yDecreasing, std::uint8_t* p, std::ptrdiff_t stride, unsigned n,
              std::uint16_t step, Op op) {
  if constexpr (S == Shape::kHorizontal) {
    return xDecreasing ? Walk<S, -1, 1>(p, stride, n, step, op) : Walk<S, 1, 1>(p, stride, n, step, op);
  } else if constexpr (S == Shape::kVertical) {
    return yDecreasing ? Walk<S, 1, -1>(p, stride, n, step, op) : Walk<S, 1, 1>(p, stride, n, step, op);
  } else {
    if (xDecreasing)
      return yDecreasing ? Walk<S, -1, -1>(p, stride, n, step, op) : Walk<S, -1, 1>(p, stride, n, step, op);
    return yDecreasing ? Walk<S, 1, -1>(p, stride, n, step, op) : Walk<S, 1, 1>(p, stride, n, step, op);
  }
}

// Sorts a line into its case and runs the walk; returns the op so that stateful ops hand back their state.
template <class Op>
Op WalkLine(RowTable rows, int x0, int y0, int x1, int y1, Op op) {
  std::uint8_t* const start = rows[y0] + x0;
  const std::ptrdiff_t stride = StrideOf(rows);
  // Coordinates are never negative, so they compare and subtract as unsigned numbers.
  const auto xFrom = static_cast<unsigned>(x0), xTo = static_cast<unsigned>(x1);
  const auto yFrom = static_cast<unsigned>(y0), yTo = static_cast<unsigned>(y1);
  const bool xDecreasing = xTo < xFrom;
  const bool yDecreasing = yTo < yFrom;
  const unsigned xMagnitude = xDecreasing ? xFrom - xTo : xTo - xFrom;
  const unsigned yMagnitude = yDecreasing ? yFrom - yTo : yTo - yFrom;

  if (xMagnitude == 0)
    return WalkToward<Shape::kVertical>(false, yDecreasing, start, stride, yMagnitude, 0, op);
  if (yMagnitude == 0)
    return WalkToward<Shape::kHorizontal>(xDecreasing, false, start, stride, xMagnitude, 0, op);
  if (xMagnitude == yMagnitude)
    return WalkToward<Shape::kDiagonal>(xDecreasing, yDecreasing, start, stride, xMagnitude, 0, op);
  if (xMagnitude > yMagnitude) {
    const auto step = static_cast<std::uint16_t>((yMagnitude << 16) / xMagnitude);
    return WalkToward<Shape::kXMajor>(xDecreasing, yDecreasing, start, stride, xMagnitude, step, op);
  }
  const auto step = static_cast<std::uint16_t>((xMagnitude << 16) / yMagnitude);
  return WalkToward<Shape::kYMajor>(xDecreasing, yDecreasing, start, stride, yMagnitude, step, op);
}

struct ThickOp {
  std::uint8_t colour;
  std::ptrdiff_t stride;
  void operator()(std::uint8_t& p) const {
    StorePair(&p, colour);
    StorePair(&p + stride, colour);
  }
};

struct StyledLineOp : StyledSetOp {
  // 65536 x (sqrt(2) - 1): the extra length of a diagonal step in 1/65536 of a pattern bit.
  static constexpr unsigned kDiagonalExtra = 27146;
  std::uint16_t phase;
  void AfterStep(bool movedBoth) {
    const unsigned sum = phase + (kDiagonalExtra & (0u - movedBoth));
    phase = static_cast<std::uint16_t>(sum);
    style = std::rotr(style, static_cast<int>(sum >> 16));
  }
};

}  // namespace

void DrawLine(RowTable rows, int x0, int y0, int x1, int y1, int colour) {
  WalkLine(rows, x0, y0, x1, y1, SetOp{LowByte(colour)});
}

void DrawLineXor(RowTable rows, int x0, int y0, int x1, int y1, int colour) {
  WalkLine(rows, x0, y0, x1, y1, XorOp{LowByte(colour)});
}

void DrawLineInc(RowTable rows, int x0, int y0, int x1, int y1) {
  WalkLine(rows, x0, y0, x1, y1, IncWrapOp{});
}

void DrawLineDec(RowTable rows, int x0, int y0, int x1, int y1) {
  WalkLine(rows, x0, y0, x1, y1, DecWrapOp{});
}

void DrawLineAdd(RowTable rows, int x0, int y0, int x1, int y1, int amount) {
  WalkLine(rows, x0, y0, x1, y1, AddSatOp{LowByte(amount)});
}

void DrawLineSub(RowTable rows, int x0, int y0, int x1, int y1, int amount) {
  WalkLine(rows, x0, y0, x1, y1, SubSatOp{LowByte(amount)});
}

void DrawLineThick(RowTable rows, int x0, int y0, int x1, int y1, int colour) {
  WalkLine(rows, x0, y0, x1, y1, ThickOp{LowByte(colour), StrideOf(rows)});
}

void DrawLineStyled(RowTable rows, int x0, int y0, int x1, int y1, int colour, std::uint16_t* style,
                    std::uint16_t* phase) {
  const StyledLineOp done = WalkLine(rows, x0, y0, x1, y1, StyledLineOp{{LowByte(colour), *style}, *phase});
  *style = done.style;
  *phase = done.phase;
}
