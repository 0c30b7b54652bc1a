#include <gtest/gtest.h>

#include "raster/surface.h"
#include "tests/raster/test_surface.h"

TEST(Fills, ClearSurfaceZeroesEveryPixelAndStaysInBlock) {
  TestSurface s(600, 400, 7);
  ClearSurface(s.rows(), 600, 400);
  EXPECT_TRUE(s.PixelsNot(0).empty());
  EXPECT_TRUE(s.GuardIntact());
}
