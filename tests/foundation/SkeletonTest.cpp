/*
 * A live TempDir redirects HOME to a folder below its path.
 */
#include <gtest/gtest.h>
#include "fixtures/TempDir.h"
#include <cstdlib>
TEST(TempDir, PointsHomeIntoItself) {
    TempDir dir;
    EXPECT_EQ(std::string(std::getenv("HOME")), dir.path() + "/home");
}
