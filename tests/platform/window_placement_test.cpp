/*
 * Checks the arithmetic that centres a window frame, using plain rectangles and no real window.
 */
#include "platform/private/window_placement.h"

#include <gtest/gtest.h>

namespace {

struct PlacementCase {
  const char* Sentence;
  QRect Area;
  QSize Frame;
  QPoint TopLeft;
};

// Half the spare room is added to the area's corner, rounded down: (1280 - 688) / 2 = 296 and
// (1024 - 483) / 2 = 270. Where the frame is larger, (640 - 688) / 2 = -24 is replaced by the
// area's edge.
TEST(WindowPlacement, FrameStandsCentredInTheAvailableAreaAndNeverAboveOrLeftOfIt) {
  const PlacementCase cases[] = {
      {"the window alone on a bare screen", QRect(0, 0, 1280, 1024), QSize(688, 483), QPoint(296, 270)},
      {"its frame, title bar included, is what is centred", QRect(0, 0, 1280, 1024), QSize(700, 515),
       QPoint(290, 254)},
      {"a panel along the top moves the area down", QRect(0, 32, 1280, 992), QSize(688, 483),
       QPoint(296, 286)},
      {"a frame wider than the area keeps its left edge on screen", QRect(0, 0, 640, 512), QSize(688, 483),
       QPoint(0, 14)},
      {"a frame larger both ways stays beside a left panel", QRect(64, 0, 576, 512), QSize(700, 600),
       QPoint(64, 0)},
  };
  for (const PlacementCase& c : cases)
    EXPECT_EQ(CentredFrameTopLeft(c.Area, c.Frame), c.TopLeft) << c.Sentence;
}

}  // namespace
