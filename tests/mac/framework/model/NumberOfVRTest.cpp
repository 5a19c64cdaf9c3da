// The range check every one-number panel runs on OK, against the limits of each binary number VR.
#include "NumberOfVR.h"

#include <gtest/gtest.h>

// The cases sit on or just past the limits. Blanks around a number are accepted, blanks inside it
// are not. Twenty nines exceed even 64 bits and must still be refused rather than wrap. For FL,
// 1e-50 is too small for a float yet fits, while 3.5e38 lies above the largest float and does not.
// Hex, "inf" and "nan" are refused, and so is DS whatever its text.
TEST(NumberOfVRTest, TextsThatFitAndTextsRefused)
{
    struct Case
    {
        const char* vr;
        const char* text;
        bool fits;
    } cases[] = {
        {"US", "0", true},          {"US", "65535", true},       {"US", "70000", false},
        {"US", "-1", false},        {"US", " 512 ", true},       {"SS", "-32768", true},
        {"SS", "32767", true},      {"SS", "40000", false},      {"SS", "x", false},
        {"SS", "", false},          {"SS", "1.0", false},        {"SS", "1 2", false},
        {"SS", "-", false},         {"SL", "-2147483648", true}, {"SL", "2147483648", false},
        {"SL", "+7", true},         {"SL", "99999999999999999999", false},
        {"UL", "4294967295", true}, {"UL", "-1", false},         {"UL", "0x10", false},
        {"FL", "0.5", true},        {"FL", "1e-7", true},        {"FL", "3.4028234e38", true},
        {"FL", "3.5e38", false},    {"FL", "1e-50", true},       {"FL", "inf", false},
        {"FL", "nan", false},       {"FL", "1.5x", false},       {"FL", "", false},
        {"FD", "1e308", true},      {"FD", "1e309", false},      {"FD", "-2.5E-3", true},
        {"FD", "0x1p3", false},     {"DS", "1", false},
    };
    // The quotes in the failure message make blanks and an empty text visible.
    for (const Case& c : cases)
        EXPECT_EQ(NumberOfVR::fits(c.vr, c.text), c.fits) << c.vr << " \"" << c.text << '"';
}

TEST(NumberOfVRTest, MessagesNameTheRange)
{
    EXPECT_EQ(NumberOfVR::rangeMessage("US"), "The value must be a whole number from 0 to 65535.");
    EXPECT_EQ(NumberOfVR::rangeMessage("SL"),
              "The value must be a whole number from -2147483648 to 2147483647.");
    EXPECT_FALSE(NumberOfVR::rangeMessage("FL").empty());
    // A VR that is not a binary number has no range, so its message is empty.
    EXPECT_TRUE(NumberOfVR::rangeMessage("LO").empty());
    EXPECT_TRUE(NumberOfVR::isNumberVR("FD"));
    EXPECT_FALSE(NumberOfVR::isNumberVR("DS"));
}
