#include <gtest/gtest.h>

#include "platform/application.h"

// Every test binary that touches windows starts the window system the way the program does.
int main(int argc, char** argv) {
  Application->Initialize();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
