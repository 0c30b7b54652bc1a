/*
 * Halves the spare room on each axis; where a larger frame makes that negative, the area's own
 * edge wins.
 */
#include "platform/private/window_placement.h"

#include <algorithm>

QPoint CentredFrameTopLeft(const QRect& area, const QSize& frame) {
  const int left = area.left() + (area.width() - frame.width()) / 2;
  const int top = area.top() + (area.height() - frame.height()) / 2;
  return {std::max(left, area.left()), std::max(top, area.top())};
}
