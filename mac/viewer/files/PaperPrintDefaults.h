// What the paper print commands keep in the user defaults: the print content ("Print Content", four
// integers) and the five lines of the company block ("Company Info", five texts). A missing key or
// item reads as its default.
#pragma once

#include "MacTypes.h"

#include <array>

namespace PaperPrintDefaults
{
struct PrintContent
{
    bool stored = false; // the key was present
    bool printCompanyInfo = true;
    NSInteger printType = 0;     // 0 current series, 1 current study, 2 current patient
    NSInteger imagesPerPage = 0; // index into 1, 2, 4, 6, 8
    NSInteger imagesToPrint = 0; // 0 all images, 1 current image, 2 range
};

PrintContent readPrintContent();
void writePrintContent(const PrintContent& content);

// Name, address, telephone, web and e-mail lines.
using CompanyInfo = std::array<NSString, 5>;
CompanyInfo defaultCompanyInfo();
CompanyInfo readCompanyInfo();
void writeCompanyInfo(const CompanyInfo& info);

// The images on one page for a stored index: 1, 2, 4, 6 or 8; 6 for any other index or nothing stored.
NSInteger imagesPerPageOf(const PrintContent& content);
} // namespace PaperPrintDefaults
