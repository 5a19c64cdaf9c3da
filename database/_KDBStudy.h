// One STUDY row with a copy of its patient row.
#pragma once

#include "_KDBPatient.h"

struct _KDBStudy
{
    int32_t nStudyPrKey = 0;
    int32_t nStudyStatus = 0;
    CStringA strStudyInstanceUID;
    CStringA strStudyID;
    CStringA strStudyDate;
    CStringA strStudyTime;
    CStringA strStudyDescription;
    CStringA strAccessionNumber;
    CStringA strReferPhysician;
    CStringA strModalitiesInStudy;
    CStringA strSeriesInStudy;
    CStringA strFilesInStudy;
    CStringA strFramesInStudy;
    CStringA strStationName;
    CStringA strInstitutionalDepartmentName;
    CStringA strInstitutionName;
    CStringA strPatientAge;
    CStringA strPatientWeight;
    CStringA strCharacterSet;
    CStringA strStudyPath;
    int32_t nPatientPrKey = 0;
    // The referring physician as the data sets have it; the cleaned name where the database does
    // not know it.
    CStringA strReferPhysicianAsSent;
    _KDBPatient patient;
};
