// The print settings record of a print job, with the value tables that turn its codes into DICOM values.
#pragma once

#include "CStringA.h"

#include <vector>

class MCNGetPrintData
{
  public:
    MCNGetPrintData() = default;
    MCNGetPrintData(const MCNGetPrintData&) = default;
    MCNGetPrintData& operator=(const MCNGetPrintData&) = default;

    void SetPrintData(const MCNGetPrintData& other) { *this = other; }

    // Values of the codes below; an index out of range gives the fallback text.
    static CStringA PrintPriority(int code);
    static CStringA MediumType(int code);
    static CStringA FilmDestination(int code);
    static CStringA FilmSize(int code);
    static CStringA MagnificationType(int code);
    static CStringA ImageDisplayFormat(int code);
    // Images per film of a display format code; that of STANDARD\1,1 out of range.
    static int ImagesPerPage(int code);
    // Columns and rows of a display format text "STANDARD\c,r"; false for any other text.
    static bool ParseDisplayFormat(const CStringA& text, int& columns, int& rows);

    int m_nNumberOfCopies = 1;
    int m_nPrintPriority = 0;
    int m_nMediumType = 0;
    int m_nFilmDestination = 1;
    int m_nFilmOrientation = 0;
    int m_nFilmSize = 0;
    int m_nBorderDensity = 0;
    int m_nEmptyImageDensity = 0;
    int m_nTrim = 0;
    int m_nMagnificationType = 3;
    int m_nImageDisplayFormat = 1;
    CStringA m_strConfigurationInformation;
    bool m_bColor = false;
    int m_nResolution = 0;

    static const std::vector<CStringA> m_vPrintPriority;
    static const std::vector<CStringA> m_vMediumType;
    static const std::vector<CStringA> m_vFilmDestination;
    static const std::vector<CStringA> m_vFilmOrientation;
    static const std::vector<CStringA> m_vDensity;
    static const std::vector<CStringA> m_vTrim;
    static const std::vector<CStringA> m_vMagnificationType;
    static const std::vector<CStringA> m_vResolution;
    static const std::vector<CStringA> m_vFilmSize;
    static const std::vector<CStringA> m_vFilmSize2;
    static const std::vector<CStringA> m_vImageDisplayFormat;
    static const std::vector<int> m_vImagesPerPage;
};
