// Dates, times, the patient and series lines, the default-annotation texts and the fitted font size.
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "MacTestSupport.h"
#include "NSFont.h"
#include "NSStringDrawing.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "TextElements.h"

namespace
{
// Every character is half the point size wide.
class MeasurerScope
{
  public:
    explicit MeasurerScope(double charWidth = 0.5) : m_measurer(charWidth, 1.2)
    {
        NSStringDrawing::setMeasurer(&m_measurer);
    }
    ~MeasurerScope() { NSStringDrawing::setMeasurer(nullptr); }

  private:
    NSFixedTextMeasurer m_measurer;
};
} // namespace

TEST(AnnotationTexts, DatesAndTimesForDisplay)
{
    const std::pair<const char*, const char*> dates[] = {
        {"20240131", "2024/01/31"}, {"2024.01.31", "2024/01/31"}, {"202401", "202401"}, {"", ""}};
    for (const auto& [in, out] : dates)
        EXPECT_EQ(NSUtilities::formatDate(CStringA(in)), QString::fromLatin1(out)) << in;
    const std::pair<const char*, const char*> times[] = {{"093015", "09:30:15"},
                                                         {"093015.25", "09:30:15.25"},
                                                         {"093015.05", "09:30:15.05"},
                                                         {"093015.000100", "09:30:15.000100"},
                                                         {"0930", "0930"},
                                                         {"09:30:15", "09:30:15"},
                                                         {"093015.", "09:30:15"}};
    for (const auto& [in, out] : times)
        EXPECT_EQ(NSUtilities::formatTime(CStringA(in)), QString::fromLatin1(out)) << in;
}

TEST(AnnotationTexts, LinesAndDefaultAnnotationsOfADataSet)
{
    MacHomeScope home;
    LoadDefaultAnnotations();
    CDicomFile ct;
    Add(ct, {{0x0008, 0x0060, "CS", "CT"},
             {0x0010, 0x0040, "CS", "M"},
             {0x0010, 0x0030, "DA", "19650302"},
             {0x0008, 0x0021, "DA", "20240131"},
             {0x0008, 0x103E, "LO", " Chest "},
             {0x0008, 0x0070, "LO", "ACME"},
             {0x0008, 0x1090, "LO", "XY"},
             {0x0018, 0x0060, "DS", "120.0"},
             {0x0018, 0x0050, "DS", "2.5"},
             {0x0008, 0x0090, "PN", "Who^Else"},
             {0x0028, 0x0011, "US", "512"},
             {0x0028, 0x0030, "DS", "0.5\\1.0"}});
    ct.m_nColumns = 512;
    // No name: the sex alone starts the line.
    EXPECT_EQ(NSUtilities::patientLine(&ct), QStringLiteral("M, 1965/03/02"));
    EXPECT_EQ(NSUtilities::seriesLine(&ct), QStringLiteral("Chest, 2024/01/31"));

    auto corner = NSUtilities::defaultAnnotationTexts(&ct, 0);
    EXPECT_EQ(corner[1], QStringLiteral("Who Else"));
    EXPECT_EQ(corner[2], QStringLiteral("ACME XY"));
    EXPECT_EQ(corner[4], QStringLiteral("kV: 120"));
    EXPECT_EQ(corner[6], QStringLiteral("2.50 mm"));
    // The field of view the file's columns span at its column spacing (1.0), uncorrected.
    EXPECT_EQ(corner[9], QStringLiteral("DFOV: 512 mm"));
    EXPECT_TRUE(corner[0].isEmpty());

    CDicomFile mg;
    Add(mg, {{0x0008, 0x0060, "CS", "MG"},
             {0x0008, 0x0070, "LO", "ACME"},
             {0x0008, 0x1090, "LO", "A model name of 27 letters."},
             {0x0020, 0x0062, "CS", "L"},
             {0x0028, 0x0030, "DS", "1.0\\0.5"}});
    corner = NSUtilities::defaultAnnotationTexts(&mg, 0);
    EXPECT_EQ(corner[2], QStringLiteral("A model name of 27 letters."));
    EXPECT_EQ(corner[3], QStringLiteral("LEFT"));
}

TEST(AnnotationTexts, FontSizesFitTheWidthsShare)
{
    MacHomeScope home;
    LoadDefaultAnnotations();
    MeasurerScope measurer;
    const int factor = nAnnotationFontFactor;
    nAnnotationFontFactor = 20;
    CDicomFile file;
    Add(file, 0x0008, 0x0060, "CS", "CT");
    file.m_nColumns = 512;
    // Limit 102: the 34-character sample is 17 x size wide.
    EXPECT_EQ(NSUtilities::getFontSize_Frame_tileWidth(&file, -1, 0), 6);
    EXPECT_EQ(NSUtilities::getFontSize_Frame_tileWidth(&file, -1, 2000), 23);
    // A longer series line decides: 60 characters at 30 x size within 102.
    Add(file, 0x0008, 0x103E, "LO", "012345678901234567890123456789012345678901234567890123456789");
    EXPECT_EQ(NSUtilities::getFontSize_Frame_tileWidth(&file, -1, 0), 3);
    // Product 99: 12 without measuring; too narrow for size 2: 1; no data set: 0.
    nAnnotationFontFactor = 33;
    EXPECT_EQ(NSUtilities::getFontSize_Frame_tileWidth(&file, -1, 3), 12);
    EXPECT_EQ(NSUtilities::getFontSize_Frame_tileWidth(&file, -1, 10), 1);
    EXPECT_EQ(NSUtilities::getFontSize_Frame_tileWidth(nullptr, -1, 100), 0);
    // Sizes are kept between calls, but not across measurers: limit 660, the series line 30 x size wide,
    // then 60 x size under characters twice as wide.
    EXPECT_EQ(NSUtilities::getFontSize_Frame_tileWidth(&file, -1, 2000), 22);
    EXPECT_EQ(NSUtilities::getFontSize_Frame_tileWidth(&file, -1, 2000), 22);
    {
        MeasurerScope wider(1.0);
        EXPECT_EQ(NSUtilities::getFontSize_Frame_tileWidth(&file, -1, 2000), 11);
    }
    nAnnotationFontFactor = factor;
}

TEST(AnnotationTexts, TextsAreCutWithAnEllipsis)
{
    MeasurerScope measurer(1); // 10 points a character at size 10
    const NSFont font = NSFont::fontWithName_size(QStringLiteral("Geneva"), 10);
    EXPECT_EQ(NSUtilities::adjustString_forWidth_withAttributes(QStringLiteral("abcde"), 51, font),
              QStringLiteral("abcde"));
    EXPECT_EQ(NSUtilities::adjustString_forWidth_withAttributes(QStringLiteral("abcdefgh"), 51, font),
              QStringLiteral("ab..."));
    EXPECT_EQ(NSUtilities::adjustString_forWidth_withAttributes(QStringLiteral("abcdefgh"), 20, font),
              QStringLiteral("..."));
}
