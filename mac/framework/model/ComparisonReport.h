// The HTML report of two compared headers: one table row per merged element, each side's length and
// value next to the other's, coloured by whether the values are equal, differ or exist on one side.
// Every value is written as numeric character references of its characters (decoded with its own data
// set's character set), so the page is ASCII outside the escaped headings and descriptions.
#pragma once

#include <string>

class CTagArray;

enum class ComparisonReportForm
{
    Comparison, // two files loaded by the user: "Left File" and "Right File" headings
    Review,     // a file before and after editing: one "Changes of file" heading
};

struct ComparisonReportHeadings
{
    std::string left;     // the first file's path (comparison form), UTF-8
    std::string right;    // the second file's path (comparison form), UTF-8
    std::string fileName; // the unedited file's name (review form), UTF-8
};

// The page; empty unless both data sets are given.
std::string ComparisonReportHTML(CTagArray* first, CTagArray* second, ComparisonReportForm form,
                                 const ComparisonReportHeadings& headings);

// Writes the page to a new file renamed over `path` (a device such as /dev/full is written directly);
// false when there is nothing to write or any write fails, the old file then left as it was.
bool WriteComparisonReport(const std::string& path, CTagArray* first, CTagArray* second,
                           ComparisonReportForm form, const ComparisonReportHeadings& headings);
