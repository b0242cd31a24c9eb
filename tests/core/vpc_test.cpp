/*
 * Checks that a freshly reset virtual PC starts in video mode 3.
 */
#include <gtest/gtest.h>
#include "machine/host/vpc.h"
TEST(Placeholder, Builds) { VpcReset(VpcConfig{}); EXPECT_EQ(VpcVideoMode(), 3); }
