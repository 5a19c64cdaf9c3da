// One SERIES row with a copy of its study row (and so of its patient row).
#pragma once

#include "_KDBStudy.h"

// Carries a series together with its study and patient by value, so a copy stands alone and a
// change to its study reaches no other series.
struct _KDBSeries
{
    // Zero until a row's key is filled in.
    int32_t nSeriesPrKey = 0;
    CStringA strSeriesInstanceUID;
    CStringA strSeriesNumber;
    CStringA strSeriesDate;
    CStringA strSeriesTime;
    CStringA strSeriesDescription;
    CStringA strModality;
    CStringA strPatientPosition;
    CStringA strContrastBolusAgent;
    CStringA strManufacturer;
    CStringA strModelName;
    CStringA strBodyPartExamined;
    CStringA strProtocolName;
    // Counts are held as text, so they need converting before arithmetic.
    CStringA strFilesInSeries;
    CStringA strFramesInSeries;
    CStringA strFrameOfReferenceUID;
    CStringA strLocalizerInstanceUID;
    CStringA strUserComments;
    int32_t nSeriesPriority = 0;
    int32_t nSeriesRate = 0;
    CStringA strSeriesReviewDate;
    CStringA strSeriesReviewTime;
    CStringA strSeriesInsertionDate;
    CStringA strCharacterSet;
    CStringA strSeriesPath;
    int32_t nPathIsLink = 0;
    CStringA strStudyInstanceUID;
    // Also held in study.nStudyPrKey; nothing in this struct keeps the two equal.
    int32_t nStudyPrKey = 0;
    _KDBStudy study;
};
