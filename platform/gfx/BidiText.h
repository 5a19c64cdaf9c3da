// Text that mixes directions: numbers with their units kept in reading order inside right-to-left text.
#pragma once

#include <string>
#include <string_view>

class BidiText
{
  public:
    // Marks each number of the text, with its sign and a unit after it ("-500", "1.25 mm", "12.5%",
    // "512 x 512"), as left-to-right (a LEFT-TO-RIGHT MARK on each side), so that a right-to-left
    // paragraph neither shows "mm 1.25" nor "500-". Text without digits is returned as it is.
    static std::u16string IsolateNumbers(std::u16string_view text);
};
