#include "platform/rtti/Component.h"
#include <gtest/gtest.h>
TEST(Component, Placeholder) { TComponent c(nullptr); c.SetName("A"); EXPECT_EQ(c.Name(), "A"); }
