/*
 * Turns the numeric codes of a print job into DICOM text values by using each code as an index
 * into a fixed table. The order of the table entries is therefore part of the meaning of a stored
 * code: inserting or reordering entries changes what existing codes select. The lookups share one
 * bounds check with a fallback, and a separate parser goes the other way, from a display format
 * text to columns and rows.
 */
#include "MCNGetPrintData.h"

#include <cstdio>

// MED and LOW are padded with a space to four characters, and the space stays in the returned
// value.
const std::vector<CStringA> MCNGetPrintData::m_vPrintPriority = {"HIGH", "MED ", "LOW "};
const std::vector<CStringA> MCNGetPrintData::m_vMediumType = {"PAPER", "CLEAR FILM", "BLUE FILM", "MAMMO CLEAR FILM",
                                                              "MAMMO BLUE FILM"};
const std::vector<CStringA> MCNGetPrintData::m_vFilmDestination = {"MAGAZINE", "PROCESSOR", "BIN_1", "BIN_2"};
const std::vector<CStringA> MCNGetPrintData::m_vFilmOrientation = {"PORTRAIT", "LANDSCAPE"};
const std::vector<CStringA> MCNGetPrintData::m_vDensity = {"BLACK", "WHITE"};
const std::vector<CStringA> MCNGetPrintData::m_vTrim = {"NO", "YES"};
const std::vector<CStringA> MCNGetPrintData::m_vMagnificationType = {"REPLICATE", "BILINEAR", "CUBIC", "NONE"};
const std::vector<CStringA> MCNGetPrintData::m_vResolution = {"STANDARD", "HIGH"};
const std::vector<CStringA> MCNGetPrintData::m_vFilmSize = {
    "8INX10IN", "8_5INX11IN", "10INX12IN", "10INX14IN", "11INX14IN", "11INX17IN", "14INX14IN",
    "14INX17IN", "24CMX24CM", "24CMX30CM", "35CMX43CM", "A4", "A3"};
// Runs parallel to m_vFilmSize: the same index must name the same size in both.
const std::vector<CStringA> MCNGetPrintData::m_vFilmSize2 = {
    "8in X 10in",  "8_5in X 11in", "10in X 12in", "10in X 14in", "11in X 14in", "11in X 17in", "14in X 14in",
    "14in X 17in", "24cm X 24cm",  "24cm X 30cm", "35cm X 43cm", "A4",          "A3"};
const std::vector<CStringA> MCNGetPrintData::m_vImageDisplayFormat = {
    "STANDARD\\1,1", "STANDARD\\1,2", "STANDARD\\2,1", "STANDARD\\2,2", "STANDARD\\2,3",
    "STANDARD\\2,4", "STANDARD\\3,3", "STANDARD\\3,4", "STANDARD\\3,5", "STANDARD\\4,4",
    "STANDARD\\4,5", "STANDARD\\4,6", "STANDARD\\5,6", "STANDARD\\5,7"};
// Runs parallel to m_vImageDisplayFormat, each entry being columns times rows: index 4 is
// "STANDARD\2,3", so 6. A format added there needs its count here.
const std::vector<int> MCNGetPrintData::m_vImagesPerPage = {1, 2, 2, 4, 6, 8, 9, 12, 15, 16, 20, 24, 30, 35};

namespace
{
CStringA Pick(const std::vector<CStringA>& table, int code, const char* fallback)
{
    // The test for a negative code must come before the cast to size_t, which would turn -1 into a
    // huge index.
    return code >= 0 && code < (int)table.size() ? table[(size_t)code] : CStringA(fallback);
}
} // namespace

CStringA MCNGetPrintData::PrintPriority(int code)
{
    return Pick(m_vPrintPriority, code, "HIGH");
}

CStringA MCNGetPrintData::MediumType(int code)
{
    // The fallback is not the record's default: code 0 gives PAPER, while an unknown code gives
    // BLUE FILM.
    return Pick(m_vMediumType, code, "BLUE FILM");
}

CStringA MCNGetPrintData::FilmDestination(int code)
{
    return Pick(m_vFilmDestination, code, "PROCESSOR");
}

CStringA MCNGetPrintData::FilmSize(int code)
{
    return Pick(m_vFilmSize, code, "8INX10IN");
}

CStringA MCNGetPrintData::MagnificationType(int code)
{
    return Pick(m_vMagnificationType, code, "NONE");
}

CStringA MCNGetPrintData::ImageDisplayFormat(int code)
{
    return Pick(m_vImageDisplayFormat, code, "STANDARD\\1,1");
}

int MCNGetPrintData::ImagesPerPage(int code)
{
    return code >= 0 && code < (int)m_vImagesPerPage.size() ? m_vImagesPerPage[(size_t)code] : 1;
}

bool MCNGetPrintData::ParseDisplayFormat(const CStringA& text, int& columns, int& rows)
{
    CStringA t = text;
    t.Trim();
    // The prefix is nine characters long, the backslash included, so the numbers start at index 9.
    if (t.Left(9) != "STANDARD\\") return false;
    int c = 0, r = 0;
    char tail = 0;
    // The extra %c catches trailing text: "2,3" converts two values and passes, "2,3x" converts
    // three and "2" only one, so both fail.
    if (sscanf(t.Mid(9).GetString(), "%d,%d%c", &c, &r, &tail) != 2) return false;
    if (c < 1 || r < 1 || c > 64 || r > 64) return false;
    // The outputs are written only after every check has passed, so a false result leaves the
    // caller's values untouched.
    columns = c;
    rows = r;
    return true;
}
