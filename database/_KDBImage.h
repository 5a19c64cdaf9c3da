// One IMAGE row with a copy of its series row (and so of its study and patient rows).
#pragma once

#include "_KDBSeries.h"

struct _KDBImage
{
    int32_t nImagePrKey = 0;
    CStringA strSOPInstanceUID;
    CStringA strSOPClassUID;
    CStringA strImageType;
    CStringA strImageNumber;
    CStringA strImageDate;
    CStringA strImageTime;
    CStringA strAcquisitionDate;
    CStringA strAcquisitionTime;
    CStringA strAcquisitionNumber;
    CStringA strNumberOfFrames;
    CStringA strSamplesPerPixel;
    CStringA strPhotometricInterpretation;
    int16_t nBitsAllocated = 0;
    int32_t nRows = 0;
    int32_t nColumns = 0;
    CStringA strImagePathName;
    CStringA strPatientID;
    int32_t nSeriesPrKey = 0;
    _KDBSeries series;
};
