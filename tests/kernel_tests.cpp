#include <gtest/gtest.h>
#include "vfir.hpp"
#include "rsum.hpp"
TEST(Placeholder, Builds) {}
