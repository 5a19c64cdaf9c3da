// The read side of the study database: searches built from typed values, runners that read their
// rows into records, and the stored folder paths of records.
#include "NSSQLServer.h"

#include "SQLStatement.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace
{
// The columns of each table in their schema order, which the row readers rely on.
constexpr const char* kPatientColumns =
    "PATIENT_PRKEY, PATIENT_ID, PATIENT_NAME, PATIENT_BIRTHDATE, PATIENT_SEX, CHARACTER_SET, PATIENT_PATH, "
    "IFNULL((SELECT N.PATIENT_NAME FROM PATIENT_NAME_AS_SENT N WHERE N.PATIENT_PRKEY = "
    "PATIENT.PATIENT_PRKEY), "
    "PATIENT.PATIENT_NAME), "
    "IFNULL((SELECT N.PATIENT_ID FROM PATIENT_ID_AS_SENT N WHERE N.PATIENT_PRKEY = PATIENT.PATIENT_PRKEY), "
    "PATIENT.PATIENT_ID)";
constexpr const char* kStudyColumns =
    "STUDY_PRKEY, STUDY_STATUS, STUDY_INSTANCE_UID, STUDY_ID, STUDY_DATE, STUDY_TIME, STUDY_DESCRIPTION, "
    "ACCESSION_NUMBER, REFER_PHYSICIAN, MODALITIES_IN_STUDY, SERIES_IN_STUDY, FILES_IN_STUDY, "
    "FRAMES_IN_STUDY, STATION_NAME, INSTITUTIONAL_DEPARTMENT_NAME, INSTITUTION_NAME, PATIENT_AGE, "
    "PATIENT_WEIGHT, CHARACTER_SET, STUDY_PATH, PATIENT_PRKEY, "
    "IFNULL((SELECT N.REFER_PHYSICIAN FROM REFER_PHYSICIAN_AS_SENT N WHERE N.STUDY_PRKEY = "
    "STUDY.STUDY_PRKEY), "
    "STUDY.REFER_PHYSICIAN)";
constexpr const char* kSeriesColumns =
    "SERIES_PRKEY, SERIES_INSTANCE_UID, SERIES_NUMBER, SERIES_DATE, SERIES_TIME, SERIES_DESCRIPTION, "
    "MODALITY, PATIENT_POSITION, CONTRAST_BOLUS_AGENT, MANUFACTURER, MODEL_NAME, BODY_PART_EXAMINED, "
    "PROTOCOL_NAME, FILES_IN_SERIES, FRAMES_IN_SERIES, FRAME_OF_REFERENCE_UID, LOCALIZER_INSTANCE_UID, "
    "USER_COMMENTS, SERIES_PRIORITY, SERIES_RATE, SERIES_REVIEW_DATE, SERIES_REVIEW_TIME, "
    "SERIES_INSERTION_DATE, CHARACTER_SET, SERIES_PATH, PATH_IS_LINK, STUDY_INSTANCE_UID, STUDY_PRKEY";
constexpr const char* kImageColumns =
    "IMAGE_PRKEY, SOP_INSTANCE_UID, SOP_CLASS_UID, IMAGE_TYPE, IMAGE_NUMBER, IMAGE_DATE, IMAGE_TIME, "
    "ACQUISITION_DATE, ACQUISITION_TIME, ACQUISITION_NUMBER, NUMBER_OF_FRAMES, SAMPLES_PER_PIXEL, "
    "PHOTOMETRIC_INTERPRETATION, BITS_ALLOCATED, ROWS, COLUMNS, IMAGE_PATH_NAME, PATIENT_ID, SERIES_PRKEY";

void ReadPatient(const SQLStatement& row, _KDBPatient& p)
{
    p.nPatientPrKey = int32_t(row.Integer(0));
    p.strPatientID = row.Text(1);
    p.strPatientName = row.Text(2);
    p.strPatientBirthDate = row.Text(3);
    p.strPatientSex = row.Text(4);
    p.strCharacterSet = row.Text(5);
    p.strPatientPath = row.Text(6);
    p.strPatientNameAsSent = row.Text(7);
    p.strPatientIDAsSent = row.Text(8);
}

void ReadStudy(const SQLStatement& row, _KDBStudy& s)
{
    s.nStudyPrKey = int32_t(row.Integer(0));
    s.nStudyStatus = int32_t(row.Integer(1));
    s.strStudyInstanceUID = row.Text(2);
    s.strStudyID = row.Text(3);
    s.strStudyDate = row.Text(4);
    s.strStudyTime = row.Text(5);
    s.strStudyDescription = row.Text(6);
    s.strAccessionNumber = row.Text(7);
    s.strReferPhysician = row.Text(8);
    s.strModalitiesInStudy = row.Text(9);
    s.strSeriesInStudy = row.Text(10);
    s.strFilesInStudy = row.Text(11);
    s.strFramesInStudy = row.Text(12);
    s.strStationName = row.Text(13);
    s.strInstitutionalDepartmentName = row.Text(14);
    s.strInstitutionName = row.Text(15);
    s.strPatientAge = row.Text(16);
    s.strPatientWeight = row.Text(17);
    s.strCharacterSet = row.Text(18);
    s.strStudyPath = row.Text(19);
    s.nPatientPrKey = int32_t(row.Integer(20));
    s.strReferPhysicianAsSent = row.Text(21);
}

void ReadSeries(const SQLStatement& row, _KDBSeries& s)
{
    s.nSeriesPrKey = int32_t(row.Integer(0));
    s.strSeriesInstanceUID = row.Text(1);
    s.strSeriesNumber = row.Text(2);
    s.strSeriesDate = row.Text(3);
    s.strSeriesTime = row.Text(4);
    s.strSeriesDescription = row.Text(5);
    s.strModality = row.Text(6);
    s.strPatientPosition = row.Text(7);
    s.strContrastBolusAgent = row.Text(8);
    s.strManufacturer = row.Text(9);
    s.strModelName = row.Text(10);
    s.strBodyPartExamined = row.Text(11);
    s.strProtocolName = row.Text(12);
    s.strFilesInSeries = row.Text(13);
    s.strFramesInSeries = row.Text(14);
    s.strFrameOfReferenceUID = row.Text(15);
    s.strLocalizerInstanceUID = row.Text(16);
    s.strUserComments = row.Text(17);
    s.nSeriesPriority = int32_t(row.Integer(18));
    s.nSeriesRate = int32_t(row.Integer(19));
    s.strSeriesReviewDate = row.Text(20);
    s.strSeriesReviewTime = row.Text(21);
    s.strSeriesInsertionDate = row.Text(22);
    s.strCharacterSet = row.Text(23);
    s.strSeriesPath = row.Text(24);
    s.nPathIsLink = int32_t(row.Integer(25));
    s.strStudyInstanceUID = row.Text(26);
    s.nStudyPrKey = int32_t(row.Integer(27));
}

void ReadImage(const SQLStatement& row, _KDBImage& i)
{
    i.nImagePrKey = int32_t(row.Integer(0));
    i.strSOPInstanceUID = row.Text(1);
    i.strSOPClassUID = row.Text(2);
    i.strImageType = row.Text(3);
    i.strImageNumber = row.Text(4);
    i.strImageDate = row.Text(5);
    i.strImageTime = row.Text(6);
    i.strAcquisitionDate = row.Text(7);
    i.strAcquisitionTime = row.Text(8);
    i.strAcquisitionNumber = row.Text(9);
    i.strNumberOfFrames = row.Text(10);
    i.strSamplesPerPixel = row.Text(11);
    i.strPhotometricInterpretation = row.Text(12);
    i.nBitsAllocated = int16_t(row.Integer(13));
    i.nRows = int32_t(row.Integer(14));
    i.nColumns = int32_t(row.Integer(15));
    i.strImagePathName = row.Text(16);
    i.strPatientID = row.Text(17);
    i.nSeriesPrKey = int32_t(row.Integer(18));
}

void BindValues(SQLStatement& statement, const std::vector<DatabaseSearch::Value>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (const auto* text = std::get_if<CStringA>(&values[i]))
            statement.Bind(int(i + 1), *text);
        else
            statement.BindInt(int(i + 1), std::get<int64_t>(values[i]));
    }
}

// Runs the search over its table's columns and hands each row to the reader. False when the
// statement could not be prepared; a search that matches nothing runs no statement and is true.
template <class Reader>
bool RunSearch(sqlite3* db, const DatabaseSearch& search, DatabaseSearch::Table table, Reader reader)
{
    if (search.GetTable() != table) return true;
    const char* columns = table == DatabaseSearch::Table::Patient  ? kPatientColumns
                          : table == DatabaseSearch::Table::Study  ? kStudyColumns
                          : table == DatabaseSearch::Table::Series ? kSeriesColumns
                                                                   : kImageColumns;
    std::string sql;
    std::vector<DatabaseSearch::Value> values;
    if (!search.Compose(columns, sql, values)) return true;
    SQLStatement statement(db, sql.c_str());
    if (!statement.IsPrepared()) return false;
    BindValues(statement, values);
    while (statement.Step() == SQLITE_ROW)
        reader(statement);
    return true;
}

CStringA WithoutStars(const CStringA& text)
{
    CStringA out(text);
    out.Remove('*');
    return out;
}

bool PassesFlags(const CStringA& modalities, signed char filterOn, const signed char* flags)
{
    if (!filterOn || modalities.IsEmpty()) return true;
    if (!flags) return false;
    std::vector<CStringA> codes;
    for (int i = 0; i < NSSQLServer::kModalityFlagCount; ++i)
        if (flags[i] == 1) codes.push_back(NSSQLServer::kModalityFlagCodes[i]);
    return DatabaseSearch::CodesMeet(modalities, codes);
}
} // namespace

const char* const NSSQLServer::kModalityFlagCodes[kModalityFlagCount] = {"CT", "MR", "US", "NM", "XA", "CR",
                                                                         "MG", "DX", "SC", "OT", "PT"};

// ---------------------------------------------------------------- builders

DatabaseSearch NSSQLServer::GetPatientQueryString(const CStringA& name, const CStringA& patientID,
                                                  const CStringA& birthDate, const CStringA& sex)
{
    using C = DatabaseSearch::Column;
    DatabaseSearch search(DatabaseSearch::Table::Patient);
    const CStringA id = WithoutStars(patientID), who = WithoutStars(name), born = WithoutStars(birthDate),
                   gender = WithoutStars(sex);
    // By the ID as the user sees it: as sent, or cleaned for rows filed before that was kept.
    if (!id.IsEmpty()) search.BeginsWith(C::PatientIDAsSent, id);
    if (!who.IsEmpty()) search.BeginsWith(C::PatientName, who);
    search.InRange(C::PatientBirthDate, DateRange::Parse(born));
    if (!gender.IsEmpty()) search.Equals(C::PatientSex, gender);
    return search;
}

DatabaseSearch NSSQLServer::GetPatientQueryString(const CStringA& name, const CStringA& patientID,
                                                  const CStringA& birthDate, const CStringA& sex,
                                                  const CStringA& studyDate)
{
    DatabaseSearch search = GetPatientQueryString(name, patientID, birthDate, sex);
    const DateRange range = DateRange::Parse(WithoutStars(studyDate));
    if (!range.IsAny()) search.WithStudyIn(range);
    return search;
}

std::optional<DatabaseSearch::Condition> NSSQLServer::GetModalityFilter(const CStringA& modalities)
{
    const std::vector<CStringA> codes = DatabaseSearch::SplitCodes(modalities);
    // A universal "*" asks for no condition.
    if (codes.empty()) return std::nullopt;
    for (const CStringA& code : codes)
        if (code == "*") return std::nullopt;
    return DatabaseSearch::Condition{
        DatabaseSearch::Column::ModalitiesInStudy, DatabaseSearch::Match::HasCode, codes, std::nullopt, {}};
}

DatabaseSearch NSSQLServer::GetStudyQueryString(signed char unreadOnly, const CStringA& studyUID,
                                                const CStringA& studyDate, const CStringA& institution,
                                                const CStringA& physician, const CStringA& accession,
                                                const CStringA& modalities)
{
    return GetStudyQueryString(unreadOnly, studyUID, studyDate, institution, physician, accession, modalities,
                               0);
}

DatabaseSearch NSSQLServer::GetStudyQueryString(signed char unreadOnly, const CStringA& studyUID,
                                                const CStringA& studyDate, const CStringA& institution,
                                                const CStringA& physician, const CStringA& accession,
                                                const CStringA& modalities, long long patientKey)
{
    using C = DatabaseSearch::Column;
    DatabaseSearch search(DatabaseSearch::Table::Study);
    const std::vector<CStringA> uids = DatabaseSearch::SplitUIDs(WithoutStars(studyUID));
    if (uids.size() == 1)
        search.Equals(C::StudyInstanceUID, uids.front());
    else if (!uids.empty())
        search.OneOf(C::StudyInstanceUID, uids);
    const CStringA place = WithoutStars(institution), doctor = WithoutStars(physician),
                   number = WithoutStars(accession);
    if (!place.IsEmpty()) search.BeginsWith(C::InstitutionName, place);
    if (!doctor.IsEmpty()) search.BeginsWith(C::ReferPhysician, doctor);
    if (!number.IsEmpty()) search.BeginsWith(C::AccessionNumber, number);
    if (auto filter = GetModalityFilter(modalities)) search.Add(*filter);
    if (unreadOnly) search.Equals(C::StudyStatus, int64_t(0));
    search.InRange(C::StudyDate, DateRange::Parse(WithoutStars(studyDate)));
    if (patientKey != 0) search.Equals(C::StudyPatientPrKey, int64_t(patientKey));
    return search;
}

// ---------------------------------------------------------------- runners

void NSSQLServer::FindPatient(const DatabaseSearch& search, std::vector<NSDBPatient>& patients)
{
    if (!m_bConnected) return;
    RunSearch(m_pDB, search, DatabaseSearch::Table::Patient,
              [&](const SQLStatement& row)
              {
                  NSDBPatient patient;
                  ReadPatient(row, patient.record);
                  patients.push_back(std::move(patient));
              });
}

void NSSQLServer::FindStudy(const DatabaseSearch& search, signed char filterOn, const signed char* flags,
                            NSDBPatient& patient)
{
    if (!m_bConnected) return;
    RunSearch(m_pDB, search, DatabaseSearch::Table::Study,
              [&](const SQLStatement& row)
              {
                  NSDBStudy study;
                  ReadStudy(row, study.record);
                  if (!PassesFlags(study.record.strModalitiesInStudy, filterOn, flags)) return;
                  study.record.patient = patient.record;
                  patient.studies.push_back(std::move(study));
              });
}

void NSSQLServer::FindStudy(const DatabaseSearch& search, signed char filterOn, const signed char* flags,
                            std::vector<NSDBStudy>& studies)
{
    if (!m_bConnected) return;
    RunSearch(m_pDB, search, DatabaseSearch::Table::Study,
              [&](const SQLStatement& row)
              {
                  NSDBStudy study;
                  ReadStudy(row, study.record);
                  if (PassesFlags(study.record.strModalitiesInStudy, filterOn, flags))
                      studies.push_back(std::move(study));
              });
}

void NSSQLServer::FindStudy(const DatabaseSearch& search, std::vector<NSDBStudy>& studies)
{
    FindStudy(search, 0, nullptr, studies);
}

void NSSQLServer::FindStudy(const CStringA& accessionNumber, const CStringA& studyUID,
                            std::vector<NSDBStudy>& studies)
{
    if (!m_bConnected || (accessionNumber.IsEmpty() && studyUID.IsEmpty())) return;
    DatabaseSearch search(DatabaseSearch::Table::Study);
    if (!studyUID.IsEmpty()) search.Equals(DatabaseSearch::Column::StudyInstanceUID, studyUID);
    if (!accessionNumber.IsEmpty()) search.Equals(DatabaseSearch::Column::AccessionNumber, accessionNumber);
    std::vector<NSDBStudy> found;
    FindStudy(search, found);
    for (NSDBStudy& study : found)
    {
        study.record.patient = FindPatientOfStudy(study).record;
        studies.push_back(std::move(study));
    }
}

NSDBPatient NSSQLServer::FindPatientOfStudy(NSDBStudy& study)
{
    std::vector<NSDBPatient> found;
    if (m_bConnected)
        FindPatient(DatabaseSearch(DatabaseSearch::Table::Patient)
                        .Equals(DatabaseSearch::Column::PatientPrKey, int64_t(study.record.nPatientPrKey)),
                    found);
    return found.empty() ? NSDBPatient() : found.front();
}

bool NSSQLServer::LoadSeries(const DatabaseSearch& search, const DatabaseSearch* images, bool copyIntoImages,
                             NSDBStudy& study)
{
    if (!m_bConnected) return false;
    const size_t first = study.series.size();
    if (!RunSearch(m_pDB, search, DatabaseSearch::Table::Series,
                   [&](const SQLStatement& row)
                   {
                       NSDBSeries series;
                       ReadSeries(row, series.record);
                       series.record.study = study.record;
                       study.series.push_back(std::move(series));
                   }))
        return false;
    if (!images) return true;
    for (size_t i = first; i < study.series.size(); ++i)
    {
        NSDBSeries& series = study.series[i];
        DatabaseSearch ofSeries(*images);
        ofSeries.Equals(DatabaseSearch::Column::ImageSeriesPrKey, int64_t(series.record.nSeriesPrKey));
        // A search that cannot be prepared ends the image loading: later series keep what they had.
        if (!RunSearch(m_pDB, ofSeries, DatabaseSearch::Table::Image,
                       [&](const SQLStatement& row)
                       {
                           NSDBImage image;
                           ReadImage(row, image.record);
                           if (copyIntoImages) image.record.series = series.record;
                           series.images.push_back(std::move(image));
                       }))
            return false;
    }
    return true;
}

void NSSQLServer::FindSeries(const DatabaseSearch& search, NSDBStudy& study)
{
    const DatabaseSearch allImages(DatabaseSearch::Table::Image);
    LoadSeries(search, &allImages, true, study);
}

void NSSQLServer::FindSeries(const CStringA& seriesUID, std::vector<NSDBSeries>& series)
{
    if (!m_bConnected || seriesUID.IsEmpty()) return;
    NSDBStudy holder;
    LoadSeries(DatabaseSearch(DatabaseSearch::Table::Series)
                   .Equals(DatabaseSearch::Column::SeriesInstanceUID, seriesUID),
               nullptr, false, holder);
    for (NSDBSeries& found : holder.series)
    {
        found.record.study = FindStudyOfSeries(found).record;
        series.push_back(std::move(found));
    }
}

NSDBStudy NSSQLServer::FindStudyOfSeries(NSDBSeries& series)
{
    // By the study's key: one Study Instance UID may stand under two patients.
    std::vector<NSDBStudy> found;
    if (m_bConnected && series.record.nStudyPrKey != 0)
        FindStudy(DatabaseSearch(DatabaseSearch::Table::Study)
                      .Equals(DatabaseSearch::Column::StudyPrKey, int64_t(series.record.nStudyPrKey)),
                  found);
    if (found.empty()) return NSDBStudy();
    NSDBStudy study = found.front();
    study.record.patient = FindPatientOfStudy(study).record;
    return study;
}

bool NSSQLServer::GetSeriesFileNames(long long seriesKey, std::vector<CStringA>& names)
{
    if (!m_bConnected) return false;
    SQLStatement files(m_pDB, "SELECT IMAGE_PATH_NAME FROM IMAGE WHERE SERIES_PRKEY = ?1 "
                              "ORDER BY IMAGE_NUMBER, IMAGE_PRKEY");
    if (!files.IsPrepared()) return false;
    files.BindInt(1, seriesKey);
    while (files.Step() == SQLITE_ROW)
        names.push_back(files.Text(0));
    return !names.empty();
}

// ---------------------------------------------------------------- stored paths

CStringA NSSQLServer::GetSeriesPath(NSDBSeries& series)
{
    return series.record.strSeriesPath;
}

CStringA NSSQLServer::GetStudyPath(NSDBSeries& series)
{
    return series.GetStudyPath();
}

CStringA NSSQLServer::GetPatientPath(NSDBSeries& series)
{
    return series.GetPatientPath();
}

CStringA NSSQLServer::GetStudyPath(NSDBStudy& study)
{
    return study.record.strStudyPath;
}

CStringA NSSQLServer::GetPatientPath(NSDBStudy& study)
{
    return study.record.patient.strPatientPath;
}
