#include "FontSizeFit.h"

#include <gtest/gtest.h>

// Every place a text can start to fit, from "even the smallest is too large" to "the largest fits", gives
// that place, and few sizes are measured for it.
TEST(FontSizeFit, FindsTheLargestFittingSizeAtEveryThresholdMeasuringFewSizes)
{
    for (const auto& [largest, smallest] : {std::pair{36, 2}, std::pair{144, 2}, std::pair{5, 5}})
        for (int threshold = smallest - 1; threshold <= largest; ++threshold)
        {
            int measured = 0;
            const int size = FontSizeFit::Largest(largest, smallest,
                                                  [&](int s)
                                                  {
                                                      EXPECT_GE(s, smallest);
                                                      EXPECT_LE(s, largest);
                                                      ++measured;
                                                      return s <= threshold;
                                                  });
            EXPECT_EQ(size, threshold) << largest << ".." << smallest;
            EXPECT_LE(measured, 10) << "threshold " << threshold;
        }
}

TEST(FontSizeFit, AnEmptyRangeMeasuresNothing)
{
    int measured = 0;
    EXPECT_EQ(FontSizeFit::Largest(2, 3, [&](int) { return ++measured, true; }), 2);
    EXPECT_EQ(measured, 0);
}
