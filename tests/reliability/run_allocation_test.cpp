#include <gtest/gtest.h>

#include "app/channel.h"
#include "app/main_form.h"
#include "app/plot.h"
#include "support/counting_new.h"
#include "tests/reliability/program_fixture.h"

namespace {

class RunAllocation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    StartProgram();
    // The first run may set up what later runs reuse.
    ClickRun();
  }
};

// Everything a run computes and draws itself works on arrays that live as long as the program.
TEST_F(RunAllocation, StagesOfOurOwnAllocateNothing) {
  AllocationCount count;
  DrawBackground();
  GenerateRun();
  BuildWave();
  DrawTrace();
  DrawSamplingMarkers();
  EXPECT_EQ(count.Allocations(), 0);
}

// The window system allocates while it draws text and queues and delivers repaints; whatever a run and its
// repaint allocate is gone once the repaint is done, and no run needs more than the one before.
TEST_F(RunAllocation, ClickKeepsNothingAndDoesNotGrow) {
  long previous = -1;
  for (int run = 2; run <= 6; ++run) {
    long allocations = 0;
    long deallocations = 0;
    {
      AllocationCount count;
      ClickRun();
      allocations = count.Allocations();
      deallocations = count.Deallocations();
    }
    EXPECT_EQ(deallocations, allocations) << "run " << run;
    if (previous >= 0) {
      EXPECT_LE(allocations, previous) << "run " << run;
    }
    previous = allocations;
  }
}

}  // namespace
