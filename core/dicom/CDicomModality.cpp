/*
 * Holds a fixed table that ties a DICOM modality code to an enumerator, a readable description and
 * a storage SOP class UID, and answers look-ups in it. Look-ups by code go through one search that
 * ignores case, FindByCode; the look-up by enumerator scans the same table directly. Both take the
 * first matching row, and the texts they return are pointers into that row, so callers must not
 * free them. The table is filled while static objects are being initialised and is const
 * afterwards, so later reads need no lock.
 */
#include "CDicomModality.h"

#include "PlatformShims.h"

#include <cstring>

// The arrays are zeroed in the initialiser list, and each strncpy copies at most one byte less
// than its array holds, so the last byte stays zero and the text is terminated whatever its
// length. A code of 30 characters would be cut to 23. A null argument leaves its text empty.
CDicomModality::CDicomModalityData::CDicomModalityData(Modality modality, const char* code,
                                                       const char* description, const char* sopClassUID)
    : m_nModality(modality), m_szModality{}, m_szDescription{}, m_szSOPClassUID{}
{
    if (code) strncpy(m_szModality, code, sizeof m_szModality - 1);
    if (description) strncpy(m_szDescription, description, sizeof m_szDescription - 1);
    if (sopClassUID) strncpy(m_szSOPClassUID, sopClassUID, sizeof m_szSOPClassUID - 1);
}

// The bound is fixed and the row type has no default constructor, so a missing or surplus row
// fails to compile. Each row sits at the index equal to its enumerator's value, for example
// MODALITY_MR is 3 and stands in row 3, but the look-ups compare fields and do not depend on that.
// OT and SC share one UID, as do RT and RTIMAGE, so a UID cannot be turned back into a single
// modality.
const CDicomModality::CDicomModalityData CDicomModality::clDicomModalities[55] = {
    {CDicomModality::CDicomModalityData::MODALITY_NONE, "", "", ""},
    {CDicomModality::CDicomModalityData::MODALITY_CR, "CR", "Computed Radiography",
     "1.2.840.10008.5.1.4.1.1.1"},
    {CDicomModality::CDicomModalityData::MODALITY_CT, "CT", "Computed Tomography",
     "1.2.840.10008.5.1.4.1.1.2"},
    {CDicomModality::CDicomModalityData::MODALITY_MR, "MR", "Magnetic Resonance",
     "1.2.840.10008.5.1.4.1.1.4"},
    {CDicomModality::CDicomModalityData::MODALITY_NM, "NM", "Nuclear Medicine", "1.2.840.10008.5.1.4.1.1.20"},
    {CDicomModality::CDicomModalityData::MODALITY_US, "US", "Ultrasound", "1.2.840.10008.5.1.4.1.1.6.1"},
    {CDicomModality::CDicomModalityData::MODALITY_OT, "OT", "Other", "1.2.840.10008.5.1.4.1.1.7"},
    {CDicomModality::CDicomModalityData::MODALITY_SC, "SC", "Secondary Capture", "1.2.840.10008.5.1.4.1.1.7"},
    {CDicomModality::CDicomModalityData::MODALITY_SR, "SR", "Structured Reports",
     "1.2.840.10008.5.1.4.1.1.88.22"},
    {CDicomModality::CDicomModalityData::MODALITY_PR, "PR", "Presentation State",
     "1.2.840.10008.5.1.4.1.1.11.1"},
    {CDicomModality::CDicomModalityData::MODALITY_BI, "BI", "Biomagnetic imaging", ""},
    {CDicomModality::CDicomModalityData::MODALITY_CD, "CD", "Color flow Doppler", ""},
    {CDicomModality::CDicomModalityData::MODALITY_DD, "DD", "Duplex Doppler", ""},
    {CDicomModality::CDicomModalityData::MODALITY_DG, "DG", "Diaphanography", ""},
    {CDicomModality::CDicomModalityData::MODALITY_ES, "ES", "Endoscopy", ""},
    {CDicomModality::CDicomModalityData::MODALITY_LS, "LS", "Laser surface scan", ""},
    {CDicomModality::CDicomModalityData::MODALITY_MA, "MA", "Magnetic resonance angiography", ""},
    {CDicomModality::CDicomModalityData::MODALITY_MS, "MS", "Magnetic resonance spectroscopy", ""},
    {CDicomModality::CDicomModalityData::MODALITY_PT, "PT", "Positron emission tomography (PET)",
     "1.2.840.10008.5.1.4.1.1.128"},
    {CDicomModality::CDicomModalityData::MODALITY_RG, "RG", "Radiographic imaging (conventional film/screen)",
     ""},
    {CDicomModality::CDicomModalityData::MODALITY_ST, "ST",
     "Single-photon emission computed tomography (SPECT)", ""},
    {CDicomModality::CDicomModalityData::MODALITY_TG, "TG", "Thermography", ""},
    {CDicomModality::CDicomModalityData::MODALITY_XA, "XA", "X-Ray Angiography",
     "1.2.840.10008.5.1.4.1.1.12.1"},
    {CDicomModality::CDicomModalityData::MODALITY_RF, "RF", "Radio Fluoroscopy",
     "1.2.840.10008.5.1.4.1.1.12.2"},
    {CDicomModality::CDicomModalityData::MODALITY_RT, "RT", "Radiotherapy Image",
     "1.2.840.10008.5.1.4.1.1.481.1"},
    {CDicomModality::CDicomModalityData::MODALITY_RTIMAGE, "RTIMAGE", "Radiotherapy Image",
     "1.2.840.10008.5.1.4.1.1.481.1"},
    {CDicomModality::CDicomModalityData::MODALITY_RTDOSE, "RTDOSE", "Radiotherapy Dose",
     "1.2.840.10008.5.1.4.1.1.481.2"},
    {CDicomModality::CDicomModalityData::MODALITY_RTSTRUCT, "RTSTRUCT", "Radiotherapy Structure Set",
     "1.2.840.10008.5.1.4.1.1.481.3"},
    {CDicomModality::CDicomModalityData::MODALITY_RTPLAN, "RTPLAN", "Radiotherapy Plan",
     "1.2.840.10008.5.1.4.1.1.481.5"},
    {CDicomModality::CDicomModalityData::MODALITY_RTRECORD, "RTRECORD", "RT Treatment Record", ""},
    {CDicomModality::CDicomModalityData::MODALITY_HC, "HC", "Hard Copy", ""},
    {CDicomModality::CDicomModalityData::MODALITY_DX, "DX", "Digital Radiography", ""},
    {CDicomModality::CDicomModalityData::MODALITY_MG, "MG", "Mammography", "1.2.840.10008.5.1.4.1.1.1.2.1"},
    {CDicomModality::CDicomModalityData::MODALITY_IO, "IO", "Intra-oral Radiography", ""},
    {CDicomModality::CDicomModalityData::MODALITY_PX, "PX", "Panoramic X-Ray", ""},
    {CDicomModality::CDicomModalityData::MODALITY_GM, "GM", "General Microscopy", ""},
    {CDicomModality::CDicomModalityData::MODALITY_SM, "SM", "Slide Microscopy", ""},
    {CDicomModality::CDicomModalityData::MODALITY_XC, "XC", "External-camera Photography", ""},
    {CDicomModality::CDicomModalityData::MODALITY_AU, "AU", "Audio", ""},
    {CDicomModality::CDicomModalityData::MODALITY_ECG, "ECG", "Electrocardiography", ""},
    {CDicomModality::CDicomModalityData::MODALITY_EPS, "EPS", "Cardiac Electrophysiology", ""},
    {CDicomModality::CDicomModalityData::MODALITY_HD, "HD", "Hemodynamic Waveform", ""},
    {CDicomModality::CDicomModalityData::MODALITY_IVUS, "IVUS", "Intravascular Ultrasound", ""},
    {CDicomModality::CDicomModalityData::MODALITY_DS, "DS", "Digital Subtraction Angiography (retired)", ""},
    {CDicomModality::CDicomModalityData::MODALITY_CF, "CF", "Cinefluorography (retired)", ""},
    {CDicomModality::CDicomModalityData::MODALITY_DF, "DF", "Digital fluoroscopy (retired)", ""},
    {CDicomModality::CDicomModalityData::MODALITY_VF, "VF", "Videofluorography (retired)", ""},
    {CDicomModality::CDicomModalityData::MODALITY_AS, "AS", "Angioscopy (retired)", ""},
    {CDicomModality::CDicomModalityData::MODALITY_CS, "CS", "Cystoscopy (retired)", ""},
    {CDicomModality::CDicomModalityData::MODALITY_EC, "EC", "Echocardiography (retired)", ""},
    {CDicomModality::CDicomModalityData::MODALITY_LP, "LP", "Laparoscopy (retired)", ""},
    {CDicomModality::CDicomModalityData::MODALITY_FA, "FA", "Fluorescein angiography (retired)", ""},
    {CDicomModality::CDicomModalityData::MODALITY_CP, "CP", "Culposcopy (retired)", ""},
    {CDicomModality::CDicomModalityData::MODALITY_DM, "DM", "Digital microscopy (retired)", ""},
    {CDicomModality::CDicomModalityData::MODALITY_FS, "FS", "Fundoscopy (retired)", ""}};

// Counts the MODALITY_NONE row as well, so the result is 55 and valid indexes run from 0 to 54.
unsigned int CDicomModality::GetModalityCount()
{
    return sizeof clDicomModalities / sizeof clDicomModalities[0];
}

namespace
{
// Linear search that ignores case, so "ct" finds the CT row. The whole text has to match: "CT "
// with a trailing blank finds nothing, so padding must be removed before the call. The pointer
// refers to the static table and is not owned by the caller.
const CDicomModality::CDicomModalityData* FindByCode(const char* code)
{
    // stricmp needs two real strings, so null is turned into "no match" here for both callers.
    if (!code) return nullptr;
    for (const auto& row : CDicomModality::clDicomModalities)
        if (stricmp(row.m_szModality, code) == 0) return &row;
    return nullptr;
}
} // namespace

CDicomModality::Modality CDicomModality::GetModality(const char* code)
{
    const CDicomModalityData* row = FindByCode(code);
    return row ? row->m_nModality : CDicomModalityData::MODALITY_NONE;
}

// Compares the stored enumerator instead of using value as an index, so a number outside the
// enumeration, such as 99, gives null and does not read past the table.
const char* CDicomModality::GetModality(Modality value)
{
    for (const auto& row : clDicomModalities)
        if (row.m_nModality == value) return row.m_szModality;
    return nullptr;
}

// Null means that no row matched; otherwise the result is the row's own text, which a caller must
// copy before changing it.
const char* CDicomModality::GetModalityDescription(const char* code)
{
    const CDicomModalityData* row = FindByCode(code);
    return row ? row->m_szDescription : nullptr;
}
