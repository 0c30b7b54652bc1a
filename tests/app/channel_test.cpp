#include <gtest/gtest.h>
#include "app/channel.h"
TEST(Channel, Smoke) { RandomState = 1; EXPECT_EQ(NextRandom(), 346); }
