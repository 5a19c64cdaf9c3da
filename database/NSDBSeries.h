// A series row with its images, and the patient and study fields of the copies it carries.
#pragma once

#include "NSDBImage.h"
#include "_KDBSeries.h"

#include <vector>

struct NSDBSeries
{
    _KDBSeries record;
    std::vector<NSDBImage> images;

    int GetPatientPrKey() const { return record.study.patient.nPatientPrKey; }
    const CStringA& GetPatientName() const { return record.study.patient.strPatientName; }
    const CStringA& GetPatientID() const { return record.study.patient.strPatientID; }
    const CStringA& GetPatientPath() const { return record.study.patient.strPatientPath; }
    // The study copy's values, not the series' own STUDY_INSTANCE_UID column.
    const CStringA& GetStudyInstanceUID() const { return record.study.strStudyInstanceUID; }
    const CStringA& GetStudyPath() const { return record.study.strStudyPath; }
    const CStringA& GetSeriesInstanceUID() const { return record.strSeriesInstanceUID; }
};
