// One PATIENT row as the searches and the record writers carry it.
#pragma once

#include "CStringA.h"

#include <cstdint>

struct _KDBPatient
{
    int32_t nPatientPrKey = 0;
    CStringA strPatientID;
    CStringA strPatientName;
    CStringA strPatientBirthDate;
    CStringA strPatientSex;
    CStringA strCharacterSet;
    CStringA strPatientPath;
    // The name as the patient's data sets have it (components, separators); the cleaned name where
    // the database does not know it.
    CStringA strPatientNameAsSent;
    // The ID as the data sets have it ("/", ":" and "^" kept); the cleaned ID where the database does
    // not know it.
    CStringA strPatientIDAsSent;

    // The ID a user is shown and searches by: the ID as sent, for two patients whose IDs differ only
    // in the characters the cleaning blanks must not look alike; the cleaned ID for a row filed
    // before the ID as sent was kept.
    const CStringA& ShownPatientID() const
    {
        return strPatientIDAsSent.IsEmpty() ? strPatientID : strPatientIDAsSent;
    }
};
