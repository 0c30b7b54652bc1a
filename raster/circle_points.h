#pragma once

#include <cstdint>

// The midpoint circle as lists of points relative to its centre, y upwards. The caller owns every array
// and gives it room: 2r points for a quarter list of radius r, 4n - 3 for the polygon of a quarter list
// of n points, 2r + 1 for each edge list.
struct CirclePoint {
  std::int32_t x;
  std::int32_t y;
};

// The outline points with x >= 0 and y >= 0, each once, from (r, 0) to (0, r), each an 8-neighbour of
// the one before; r >= 1.
void BuildQuarterCircle(int r, CirclePoint* points, int* count);

// The closed polygon through every outline point, anticlockwise from (r, 0) back to (r, 0): 4n - 3
// points. Needs n >= 3. `polygon` may be the quarter's own array.
void BuildCirclePolygon(const CirclePoint* quarter, CirclePoint* polygon, int n);

// The left and right ends of every row of the disc, from y = r down to y = -r. Needs n >= 2.
void BuildCircleEdges(const CirclePoint* quarter, CirclePoint* left, CirclePoint* right, int n, int* count);
