#include "raster/circle_points.h"

#include <cstring>

#include "raster/midpoint_walk.h"

void BuildQuarterCircle(int r, CirclePoint* points, int* count) {
  int m = 0;
  for (MidpointWalk walk(r); walk.a >= walk.b; walk.Step()) points[m++] = {walk.a, walk.b};

  // The second arc mirrors the first in the diagonal; a point on the diagonal is its own mirror.
  const int lastMirrored = points[m - 1].x == points[m - 1].y ? m - 2 : m - 1;
  int n = m;
  for (int i = lastMirrored; i >= 0; --i) points[n++] = {points[i].y, points[i].x};
  *count = n;
}

void BuildCirclePolygon(const CirclePoint* quarter, CirclePoint* polygon, int n) {
  // memmove, because the polygon may start on the quarter itself; the other three quarters are then
  // read back from the copy, which is intact whatever the overlap.
  std::memmove(polygon, quarter, static_cast<std::size_t>(n) * sizeof(CirclePoint));
  const CirclePoint* q = polygon;
  CirclePoint* out = polygon + n;
  for (int i = n - 2; i >= 1; --i) *out++ = {-q[i].x, q[i].y};
  for (int i = 0; i <= n - 1; ++i) *out++ = {-q[i].x, -q[i].y};
  for (int i = n - 2; i >= 0; --i) *out++ = {q[i].x, -q[i].y};
}

void BuildCircleEdges(const CirclePoint* quarter, CirclePoint* left, CirclePoint* right, int n, int* count) {
  // x never grows along a quarter, so the first point of each run on one row is that row's widest.
  int k = 0;
  for (int i = n - 1; i >= 1; --i) {
    if (quarter[i].y != quarter[i - 1].y) {
      right[k] = quarter[i];
      left[k] = {-quarter[i].x, quarter[i].y};
      ++k;
    }
  }
  right[k] = quarter[0];
  left[k] = {-quarter[0].x, quarter[0].y};
  ++k;

  // The lower half mirrors the upper one, without the middle row again.
  for (int j = k - 2; j >= 0; --j) {
    right[k] = {right[j].x, -right[j].y};
    left[k] = {-right[j].x, -right[j].y};
    ++k;
  }
  *count = k;
}
