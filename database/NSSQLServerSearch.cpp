// The read side of the study database: searches built from typed values, runners that read their
// rows into records, and the stored folder paths of records.
#include "NSSQLServer.h"

#include "SQLStatement.h"

#include <sqlite3.h>

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace
{
// One selected column and the record member its value goes to. A table's columns and its row reader
// come from one list, so the reader can never read a column of another place.
template <class Record> struct Field
{
    // Goes into the SELECT text as it stands, so it must be constant SQL and never a value from
    // outside.
    const char* column; // a column of the table, or an expression over it
    // The type of the member chosen here decides how ReadRow converts the value: text for
    // CStringA, an integer for the other two.
    std::variant<CStringA Record::*, int32_t Record::*, int16_t Record::*> member;
};

// Joins the columns in list order, such as "PATIENT_PRKEY, PATIENT_ID, PATIENT_NAME". The array is
// taken by reference so that its length N is deduced and no count has to be kept by hand.
template <class Record, size_t N> std::string ColumnList(const Field<Record> (&fields)[N])
{
    std::string list;
    for (const Field<Record>& field : fields)
        list += (list.empty() ? "" : ", ") + std::string(field.column);
    return list;
}

// Entry i of the list reads column i of the row, counted from 0. This holds only when the SELECT
// was built by ColumnList from the same list, as RunSearch does.
template <class Record, size_t N>
void ReadRow(const SQLStatement& row, const Field<Record> (&fields)[N], Record& out)
{
    for (size_t i = 0; i < N; ++i)
        std::visit(
            [&](auto member)
            {
                using Member = std::remove_reference_t<decltype(out.*member)>;
                // The branch must be chosen at compile time: the lambda is instantiated for each
                // member type, and an assignment meant for a text member would not compile for an
                // integer one, or the reverse. Integers are cast to the member's own width.
                if constexpr (std::is_same_v<Member, CStringA>)
                    out.*member = row.Text(int(i));
                else
                    out.*member = Member(row.Integer(int(i)));
            },
            fields[i].member);
}

using P = _KDBPatient;
// The two IFNULL expressions give the text as sent and fall back to the patient's own column when
// the side table has no row for that patient. They name the outer row as PATIENT.PATIENT_PRKEY, so
// the search must select from PATIENT under that name, without an alias.
const Field<P> kPatientFields[] = {
    {"PATIENT_PRKEY", &P::nPatientPrKey},
    {"PATIENT_ID", &P::strPatientID},
    {"PATIENT_NAME", &P::strPatientName},
    {"PATIENT_BIRTHDATE", &P::strPatientBirthDate},
    {"PATIENT_SEX", &P::strPatientSex},
    {"CHARACTER_SET", &P::strCharacterSet},
    {"PATIENT_PATH", &P::strPatientPath},
    {"IFNULL((SELECT N.PATIENT_NAME FROM PATIENT_NAME_AS_SENT N WHERE N.PATIENT_PRKEY = "
     "PATIENT.PATIENT_PRKEY), "
     "PATIENT.PATIENT_NAME)",
     &P::strPatientNameAsSent},
    {"IFNULL((SELECT N.PATIENT_ID FROM PATIENT_ID_AS_SENT N WHERE N.PATIENT_PRKEY = PATIENT.PATIENT_PRKEY), "
     "PATIENT.PATIENT_ID)",
     &P::strPatientIDAsSent},
};

using St = _KDBStudy;
// PATIENT_PRKEY is read along with the study because FindPatientOfStudy needs it to find the
// owner. The last entry falls back to the study's own REFER_PHYSICIAN in the same way as the
// patient's expressions do.
const Field<St> kStudyFields[] = {
    {"STUDY_PRKEY", &St::nStudyPrKey},
    {"STUDY_STATUS", &St::nStudyStatus},
    {"STUDY_INSTANCE_UID", &St::strStudyInstanceUID},
    {"STUDY_ID", &St::strStudyID},
    {"STUDY_DATE", &St::strStudyDate},
    {"STUDY_TIME", &St::strStudyTime},
    {"STUDY_DESCRIPTION", &St::strStudyDescription},
    {"ACCESSION_NUMBER", &St::strAccessionNumber},
    {"REFER_PHYSICIAN", &St::strReferPhysician},
    {"MODALITIES_IN_STUDY", &St::strModalitiesInStudy},
    {"SERIES_IN_STUDY", &St::strSeriesInStudy},
    {"FILES_IN_STUDY", &St::strFilesInStudy},
    {"FRAMES_IN_STUDY", &St::strFramesInStudy},
    {"STATION_NAME", &St::strStationName},
    {"INSTITUTIONAL_DEPARTMENT_NAME", &St::strInstitutionalDepartmentName},
    {"INSTITUTION_NAME", &St::strInstitutionName},
    {"PATIENT_AGE", &St::strPatientAge},
    {"PATIENT_WEIGHT", &St::strPatientWeight},
    {"CHARACTER_SET", &St::strCharacterSet},
    {"STUDY_PATH", &St::strStudyPath},
    {"PATIENT_PRKEY", &St::nPatientPrKey},
    {"IFNULL((SELECT N.REFER_PHYSICIAN FROM REFER_PHYSICIAN_AS_SENT N WHERE N.STUDY_PRKEY = "
     "STUDY.STUDY_PRKEY), "
     "STUDY.REFER_PHYSICIAN)",
     &St::strReferPhysicianAsSent},
};

using Se = _KDBSeries;
// Two keys here carry the links between tables: LoadSeries uses SERIES_PRKEY to fetch the images
// of a series, and FindStudyOfSeries uses STUDY_PRKEY to go up to its study.
const Field<Se> kSeriesFields[] = {
    {"SERIES_PRKEY", &Se::nSeriesPrKey},
    {"SERIES_INSTANCE_UID", &Se::strSeriesInstanceUID},
    {"SERIES_NUMBER", &Se::strSeriesNumber},
    {"SERIES_DATE", &Se::strSeriesDate},
    {"SERIES_TIME", &Se::strSeriesTime},
    {"SERIES_DESCRIPTION", &Se::strSeriesDescription},
    {"MODALITY", &Se::strModality},
    {"PATIENT_POSITION", &Se::strPatientPosition},
    {"CONTRAST_BOLUS_AGENT", &Se::strContrastBolusAgent},
    {"MANUFACTURER", &Se::strManufacturer},
    {"MODEL_NAME", &Se::strModelName},
    {"BODY_PART_EXAMINED", &Se::strBodyPartExamined},
    {"PROTOCOL_NAME", &Se::strProtocolName},
    {"FILES_IN_SERIES", &Se::strFilesInSeries},
    {"FRAMES_IN_SERIES", &Se::strFramesInSeries},
    {"FRAME_OF_REFERENCE_UID", &Se::strFrameOfReferenceUID},
    {"LOCALIZER_INSTANCE_UID", &Se::strLocalizerInstanceUID},
    {"USER_COMMENTS", &Se::strUserComments},
    {"SERIES_PRIORITY", &Se::nSeriesPriority},
    {"SERIES_RATE", &Se::nSeriesRate},
    {"SERIES_REVIEW_DATE", &Se::strSeriesReviewDate},
    {"SERIES_REVIEW_TIME", &Se::strSeriesReviewTime},
    {"SERIES_INSERTION_DATE", &Se::strSeriesInsertionDate},
    {"CHARACTER_SET", &Se::strCharacterSet},
    {"SERIES_PATH", &Se::strSeriesPath},
    {"PATH_IS_LINK", &Se::nPathIsLink},
    {"STUDY_INSTANCE_UID", &Se::strStudyInstanceUID},
    {"STUDY_PRKEY", &Se::nStudyPrKey},
};

using I = _KDBImage;
// A new entry in such a list is enough to have a column both selected and read; its member must be
// one of the three types that Field accepts.
const Field<I> kImageFields[] = {
    {"IMAGE_PRKEY", &I::nImagePrKey},
    {"SOP_INSTANCE_UID", &I::strSOPInstanceUID},
    {"SOP_CLASS_UID", &I::strSOPClassUID},
    {"IMAGE_TYPE", &I::strImageType},
    {"IMAGE_NUMBER", &I::strImageNumber},
    {"IMAGE_DATE", &I::strImageDate},
    {"IMAGE_TIME", &I::strImageTime},
    {"ACQUISITION_DATE", &I::strAcquisitionDate},
    {"ACQUISITION_TIME", &I::strAcquisitionTime},
    {"ACQUISITION_NUMBER", &I::strAcquisitionNumber},
    {"NUMBER_OF_FRAMES", &I::strNumberOfFrames},
    {"SAMPLES_PER_PIXEL", &I::strSamplesPerPixel},
    {"PHOTOMETRIC_INTERPRETATION", &I::strPhotometricInterpretation},
    {"BITS_ALLOCATED", &I::nBitsAllocated},
    {"ROWS", &I::nRows},
    {"COLUMNS", &I::nColumns},
    {"IMAGE_PATH_NAME", &I::strImagePathName},
    {"PATIENT_ID", &I::strPatientID},
    {"SERIES_PRKEY", &I::nSeriesPrKey},
};

// SQLite numbers its parameters from 1 and the vector counts from 0, so values[0] is bound to
// parameter 1. The values must therefore stand in the order in which Compose numbered its
// placeholders.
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
    // A search built for another table counts as one that matches nothing: the reader is not
    // called and the result is true. Its conditions would name columns that this table's list does
    // not go with.
    if (search.GetTable() != table) return true;
    // The column lists are constant, so they are joined once, on the first call that gets here,
    // and then shared by all later searches. C++ makes this first initialization run once even
    // when several threads arrive together.
    static const std::string patient = ColumnList(kPatientFields), study = ColumnList(kStudyFields),
                             series = ColumnList(kSeriesFields), image = ColumnList(kImageFields);
    const std::string& columns = table == DatabaseSearch::Table::Patient  ? patient
                                 : table == DatabaseSearch::Table::Study  ? study
                                 : table == DatabaseSearch::Table::Series ? series
                                                                          : image;
    std::string sql;
    std::vector<DatabaseSearch::Value> values;
    if (!search.Compose(columns.c_str(), sql, values)) return true;
    SQLStatement statement(db, sql.c_str());
    // False here is what LoadSeries passes on to its caller; the FindPatient and FindStudy runners
    // ignore it and just add no rows.
    if (!statement.IsPrepared()) return false;
    BindValues(statement, values);
    while (statement.Step() == SQLITE_ROW)
        reader(statement);
    return true;
}

// The database window's text keys match by their beginning, so a star at the end adds nothing:
// "SMI*" becomes "SMI". Stars inside go as well, so "A*B" is searched as "AB", and a lone "*"
// becomes empty and sets no condition.
CStringA WithoutStars(const CStringA& text)
{
    CStringA out(text);
    out.Remove('*');
    return out;
}

// Decides whether a study passes the modality check boxes. With the filter off, or for a study
// with no stored modalities, the answer is yes; with the filter on and no flags given it is no.
// Only a flag equal to 1 counts as set: with flags[0] and flags[1] at 1 the study needs CT or MR
// among its codes.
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

// The position in this list is the index into the caller's flags, from 0 for CT to 10 for PT.
// Changing the order would give the flags of existing callers another meaning; PassesFlags also
// relies on kModalityFlagCount entries in both arrays.
const char* const NSSQLServer::kModalityFlagCodes[kModalityFlagCount] = {"CT", "MR", "US", "NM", "XA", "CR",
                                                                         "MG", "DX", "SC", "OT", "PT"};

// ---------------------------------------------------------------- builders

DatabaseSearch NSSQLServer::GetPatientQueryString(const CStringA& name, const CStringA& patientID,
                                                  const CStringA& birthDate, const CStringA& sex)
{
    using C = DatabaseSearch::Column;
    DatabaseSearch search(DatabaseSearch::Table::Patient);
    // Stars are taken out before the tests for empty below, so a key made of stars alone counts as
    // not given.
    const CStringA id = WithoutStars(patientID), who = WithoutStars(name), born = WithoutStars(birthDate),
                   gender = WithoutStars(sex);
    // By the ID as the user sees it: as sent, or cleaned for rows filed before that was kept.
    if (!id.IsEmpty()) search.BeginsWith(C::PatientIDAsSent, id);
    if (!who.IsEmpty()) search.BeginsWith(C::PatientName, who);
    search.InRange(C::PatientBirthDate, DateRange::Parse(born));
    if (!gender.IsEmpty()) search.Equals(C::PatientSex, gender);
    return search;
}

// Builds on the search without a study date, so both forms treat the patient's own keys alike, and
// adds a condition on the dates of the patient's studies.
DatabaseSearch NSSQLServer::GetPatientQueryString(const CStringA& name, const CStringA& patientID,
                                                  const CStringA& birthDate, const CStringA& sex,
                                                  const CStringA& studyDate)
{
    DatabaseSearch search = GetPatientQueryString(name, patientID, birthDate, sex);
    const DateRange range = DateRange::Parse(WithoutStars(studyDate));
    // An open range adds nothing; the patients are then not narrowed by their studies at all.
    if (!range.IsAny()) search.WithStudyIn(range);
    return search;
}

// Returns the condition instead of adding it, so that the caller can still change it:
// QueryKeys::StudySearch points it at another column before adding it. An empty result means that
// modalities do not narrow the search.
std::optional<DatabaseSearch::Condition> NSSQLServer::GetModalityFilter(const CStringA& modalities)
{
    const std::vector<CStringA> codes = DatabaseSearch::SplitCodes(modalities);
    // A universal "*" asks for no condition.
    if (codes.empty()) return std::nullopt;
    // One "*" anywhere among the codes lifts the whole filter, whatever other codes stand beside
    // it.
    for (const CStringA& code : codes)
        if (code == "*") return std::nullopt;
    return DatabaseSearch::Condition{
        DatabaseSearch::Column::ModalitiesInStudy, DatabaseSearch::Match::HasCode, codes, std::nullopt, {}, {}};
}

// The form for studies of any patient: it passes 0 as the patient key, which the other form takes
// as no condition.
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
    // The key may hold several UIDs. One gives a plain comparison, several give a list to choose
    // from, and none leaves the studies unrestricted.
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
    // A study counts as unread while its STUDY_STATUS is 0.
    if (unreadOnly) search.Equals(C::StudyStatus, int64_t(0));
    search.InRange(C::StudyDate, DateRange::Parse(WithoutStars(studyDate)));
    // Narrows to the studies of one patient by key; 0 stands for no patient chosen.
    if (patientKey != 0) search.Equals(C::StudyPatientPrKey, int64_t(patientKey));
    return search;
}

// ---------------------------------------------------------------- runners

void NSSQLServer::FindPatient(const DatabaseSearch& search, std::vector<NSDBPatient>& patients)
{
    // The runners append to the caller's list and do not clear it, so rows from several searches
    // can be gathered in one list. Without a connection the list stays as it is.
    if (!m_bConnected) return;
    RunSearch(m_pDB, search, DatabaseSearch::Table::Patient,
              [&](const SQLStatement& row)
              {
                  NSDBPatient patient;
                  ReadRow(row, kPatientFields, patient.record);
                  patients.push_back(std::move(patient));
              });
}

// Reads the studies of a patient who is already loaded and puts them under it. Each study gets a
// copy of the patient record as it is now, so the record must be filled before this call; a later
// change to it does not reach the studies.
void NSSQLServer::FindStudy(const DatabaseSearch& search, signed char filterOn, const signed char* flags,
                            NSDBPatient& patient)
{
    if (!m_bConnected) return;
    RunSearch(m_pDB, search, DatabaseSearch::Table::Study,
              [&](const SQLStatement& row)
              {
                  NSDBStudy study;
                  ReadRow(row, kStudyFields, study.record);
                  // The flags are checked on the row just read and not in the SQL, so a study that
                  // fails them is read and then dropped.
                  if (!PassesFlags(study.record.strModalitiesInStudy, filterOn, flags)) return;
                  study.record.patient = patient.record;
                  patient.studies.push_back(std::move(study));
              });
}

// Gathers studies without a patient at hand: record.patient is left unfilled, and a caller that
// needs it looks it up afterwards with FindPatientOfStudy.
void NSSQLServer::FindStudy(const DatabaseSearch& search, signed char filterOn, const signed char* flags,
                            std::vector<NSDBStudy>& studies)
{
    if (!m_bConnected) return;
    RunSearch(m_pDB, search, DatabaseSearch::Table::Study,
              [&](const SQLStatement& row)
              {
                  NSDBStudy study;
                  ReadRow(row, kStudyFields, study.record);
                  if (PassesFlags(study.record.strModalitiesInStudy, filterOn, flags))
                      studies.push_back(std::move(study));
              });
}

void NSSQLServer::FindStudy(const DatabaseSearch& search, std::vector<NSDBStudy>& studies)
{
    // With the filter off PassesFlags returns before it looks at the flags, so the null pointer is
    // not read.
    FindStudy(search, 0, nullptr, studies);
}

void NSSQLServer::FindStudy(const CStringA& accessionNumber, const CStringA& studyUID,
                            std::vector<NSDBStudy>& studies)
{
    // With both keys empty the search would have no condition and would list every study, so
    // nothing is looked up. When both are given, a study must match both.
    if (!m_bConnected || (accessionNumber.IsEmpty() && studyUID.IsEmpty())) return;
    DatabaseSearch search(DatabaseSearch::Table::Study);
    if (!studyUID.IsEmpty()) search.Equals(DatabaseSearch::Column::StudyInstanceUID, studyUID);
    if (!accessionNumber.IsEmpty()) search.Equals(DatabaseSearch::Column::AccessionNumber, accessionNumber);
    // The studies go into a list of their own first. This way the patient lookups start after the
    // study statement has finished, and entries the caller already had are not looked up again.
    std::vector<NSDBStudy> found;
    FindStudy(search, found);
    for (NSDBStudy& study : found)
    {
        study.record.patient = FindPatientOfStudy(study).record;
        studies.push_back(std::move(study));
    }
}

// Goes up from a study to its patient by the key stored in the study's row. An empty patient comes
// back when there is no connection or no row has that key, so the caller always gets a record it
// can copy.
NSDBPatient NSSQLServer::FindPatientOfStudy(NSDBStudy& study)
{
    std::vector<NSDBPatient> found;
    if (m_bConnected)
        FindPatient(DatabaseSearch(DatabaseSearch::Table::Patient)
                        .Equals(DatabaseSearch::Column::PatientPrKey, int64_t(study.record.nPatientPrKey)),
                    found);
    return found.empty() ? NSDBPatient() : found.front();
}

// Reads all matching series first and then, when an image search is given, the images of each one.
// The series are appended to study.series with a copy of the study's record, which must be filled
// beforehand if it is wanted there. False means no connection or a statement that could not be
// prepared; series already added stay in the list.
bool NSSQLServer::LoadSeries(const DatabaseSearch& search, const DatabaseSearch* images, bool copyIntoImages,
                             NSDBStudy& study)
{
    if (!m_bConnected) return false;
    // Marks where this call's series begin, so that those loaded earlier do not get their images
    // twice. With 3 series present and 2 found, the loop below runs for indexes 3 and 4.
    const size_t first = study.series.size();
    if (!RunSearch(m_pDB, search, DatabaseSearch::Table::Series,
                   [&](const SQLStatement& row)
                   {
                       NSDBSeries series;
                       ReadRow(row, kSeriesFields, series.record);
                       series.record.study = study.record;
                       study.series.push_back(std::move(series));
                   }))
        return false;
    // A null image search asks for the series alone and is a success.
    if (!images) return true;
    for (size_t i = first; i < study.series.size(); ++i)
    {
        // The reference stays valid because study.series does not grow in this loop; only the
        // images of the series do.
        NSDBSeries& series = study.series[i];
        // Works on a copy because Equals adds to the search it is called on. On a shared search
        // the key of the second series would join that of the first, and no image belongs to both.
        DatabaseSearch ofSeries(*images);
        ofSeries.Equals(DatabaseSearch::Column::ImageSeriesPrKey, int64_t(series.record.nSeriesPrKey));
        // A search that cannot be prepared ends the image loading: later series keep what they had.
        if (!RunSearch(m_pDB, ofSeries, DatabaseSearch::Table::Image,
                       [&](const SQLStatement& row)
                       {
                           NSDBImage image;
                           ReadRow(row, kImageFields, image.record);
                           if (copyIntoImages) image.record.series = series.record;
                           series.images.push_back(std::move(image));
                       }))
            return false;
    }
    return true;
}

void NSSQLServer::FindSeries(const DatabaseSearch& search, NSDBStudy& study)
{
    // No condition of its own, so each series gets all its images, and each image a copy of its
    // series record.
    const DatabaseSearch allImages(DatabaseSearch::Table::Image);
    LoadSeries(search, &allImages, true, study);
}

void NSSQLServer::FindSeries(const CStringA& seriesUID, std::vector<NSDBSeries>& series)
{
    if (!m_bConnected || seriesUID.IsEmpty()) return;
    // LoadSeries needs a study to put its rows into; this one is only a container, with an empty
    // record. One UID may bring several series, from different studies.
    NSDBStudy holder;
    LoadSeries(DatabaseSearch(DatabaseSearch::Table::Series)
                   .Equals(DatabaseSearch::Column::SeriesInstanceUID, seriesUID),
               nullptr, false, holder);
    for (NSDBSeries& found : holder.series)
    {
        // Replaces the empty study record copied from the holder with the real one, which brings
        // its patient along.
        found.record.study = FindStudyOfSeries(found).record;
        series.push_back(std::move(found));
    }
}

NSDBStudy NSSQLServer::FindStudyOfSeries(NSDBSeries& series)
{
    // By the study's key: one Study Instance UID may stand under two patients.
    std::vector<NSDBStudy> found;
    // A key of 0 means that the series carries no link to a stored study, so no query is made and
    // an empty study is returned.
    if (m_bConnected && series.record.nStudyPrKey != 0)
        FindStudy(DatabaseSearch(DatabaseSearch::Table::Study)
                      .Equals(DatabaseSearch::Column::StudyPrKey, int64_t(series.record.nStudyPrKey)),
                  found);
    if (found.empty()) return NSDBStudy();
    NSDBStudy study = found.front();
    // Fills in the patient too, so that a caller who copies this record gets the whole chain from
    // series to patient.
    study.record.patient = FindPatientOfStudy(study).record;
    return study;
}

// Appends the stored path of each file of a series without building image records. The result
// tells whether names holds anything at the end, including what was there before, so a caller
// asking about this one series passes an empty list.
bool NSSQLServer::GetSeriesFileNames(long long seriesKey, std::vector<CStringA>& names)
{
    if (!m_bConnected) return false;
    // The key as second sort column gives images with equal numbers a fixed order.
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
    // The path functions only hand out what the loaded records hold and do not query the database,
    // so a record that was not filled gives an empty path.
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
    // Relies on the patient record copied into the study. Studies read into a plain list have it
    // only after FindPatientOfStudy has been called and its record stored.
    return study.record.patient.strPatientPath;
}
