// Answers to a peer's C-FIND from the study tables: which rows the identifier selects, and the
// answer identifiers built from them.
#include "NSSQLServer.h"

#include "DatabaseNetLink.h"
#include "MCNetFieldArray.h"
#include "QueryKeys.h"
#include "SQLStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>

namespace
{
// Tells whether the peer's socket is gone, which its holder marks by storing -1. A null pointer
// counts as open, so a caller without a socket gets the search run to its end. Long loops ask this
// before each row.
bool Closed(const std::atomic<int>* socket)
{
    return socket && socket->load() == -1;
}

// One return value: text (sent as its UTF-8 bytes), a 16-bit number for US elements, or nothing.
struct Value
{
    // Used only while number is empty: Answer tests number first and ignores the text when it is
    // set.
    CStringA text;
    std::optional<uint16_t> number;
};

// Wraps text with no number, so Answer writes it with AddText and checks it for bytes beyond
// ASCII.
Value Text(const CStringA& text)
{
    return {text, std::nullopt};
}

// A stored time as it was sent: the database keeps older writers' colons as blanks, and a time
// has no blank of its own.
Value Time(const CStringA& stored)
{
    CStringA text(stored);
    // A stored "10 15 30" goes out as "10:15:30"; a time stored without blanks passes unchanged.
    text.Replace(' ', ':');
    return {text, std::nullopt};
}

// Clamps instead of casting straight to 16 bits, where a large value would wrap: 70000 gives
// 65535, not 4464, and -5 gives 0.
Value Number(int64_t number)
{
    return {CStringA(), uint16_t(number < 0 ? 0 : number > 0xFFFF ? 0xFFFF : number)};
}

// The stored codes ("CT/MR", "SR CT") as a DICOM multi-value.
CStringA CodeList(const CStringA& stored)
{
    CStringA out;
    for (const CStringA& code : DatabaseSearch::SplitCodes(stored))
    {
        // The separator goes before each code except the first, so "CT/MR" becomes "CT\MR" and a
        // text without codes stays empty.
        if (!out.IsEmpty()) out += '\\';
        out += code;
    }
    return out;
}

// Packs group and element into one number that can serve as a case label: (0020,1208) becomes
// 0x00201208. The cast comes before the shift because an unsigned short would be promoted to a
// signed int, which a group of 0x8000 or more would overflow.
constexpr uint32_t Tag(unsigned short group, unsigned short element)
{
    return uint32_t(group) << 16 | element;
}

// The "number of related" keys, counted from the rows when an answer is built: the counts stored
// in the study and series rows are brought up to date only after filing ends, and a peer that
// dies mid-association leaves them behind the rows it filed.
class RelatedCounts
{
  public:
    // Borrows the connection, which must stay open as long as counts are asked for. The caches are
    // never refreshed, so an object should serve one search only; SearchDatabase makes a new one
    // each time.
    explicit RelatedCounts(sqlite3* db) : m_db(db) {}

    int64_t StudiesOfPatient(int64_t key)
    {
        return Count(m_patientStudies, key, "SELECT COUNT(*) FROM STUDY WHERE PATIENT_PRKEY = ?1");
    }
    int64_t SeriesOfPatient(int64_t key)
    {
        // A series row knows only its study, so the patient's studies are selected first and their
        // series counted. InstancesOfPatient goes one level deeper in the same way.
        return Count(m_patientSeries, key,
                     "SELECT COUNT(*) FROM SERIES WHERE STUDY_PRKEY IN "
                     "(SELECT STUDY_PRKEY FROM STUDY WHERE PATIENT_PRKEY = ?1)");
    }
    int64_t InstancesOfPatient(int64_t key)
    {
        return Count(
            m_patientInstances, key,
            "SELECT COUNT(*) FROM IMAGE WHERE SERIES_PRKEY IN (SELECT SERIES_PRKEY FROM SERIES WHERE "
            "STUDY_PRKEY IN (SELECT STUDY_PRKEY FROM STUDY WHERE PATIENT_PRKEY = ?1))");
    }
    int64_t SeriesOfStudy(int64_t key)
    {
        return Count(m_studySeries, key, "SELECT COUNT(*) FROM SERIES WHERE STUDY_PRKEY = ?1");
    }
    int64_t InstancesOfStudy(int64_t key)
    {
        return Count(m_studyInstances, key,
                     "SELECT COUNT(*) FROM IMAGE WHERE SERIES_PRKEY IN "
                     "(SELECT SERIES_PRKEY FROM SERIES WHERE STUDY_PRKEY = ?1)");
    }
    // The distinct modalities of the study's series in the order first filed, as a DICOM multi-value.
    CStringA ModalitiesOfStudy(int64_t key)
    {
        const auto it = m_studyModalities.find(key);
        // An empty list is cached too, so a study without modality codes is read just once.
        if (it != m_studyModalities.end()) return it->second;
        std::vector<CStringA> codes;
        // Row keys stand for the order of filing here; without the ORDER BY the database could
        // return the series in another order.
        SQLStatement statement(m_db,
                               "SELECT MODALITY FROM SERIES WHERE STUDY_PRKEY = ?1 ORDER BY SERIES_PRKEY");
        if (statement.IsPrepared())
        {
            statement.BindInt(1, key);
            // A series may hold several codes, so each is split before the duplicate test. Rows
            // "CT", "SR CT" and "MR" give CT\SR\MR. The linear search in a vector keeps the order
            // of first appearance, which a sorted set would lose.
            while (statement.Step() == SQLITE_ROW)
                for (const CStringA& code : DatabaseSearch::SplitCodes(statement.Text(0)))
                    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
        }
        CStringA list;
        for (const CStringA& code : codes)
            list += (list.IsEmpty() ? "" : "\\") + code;
        m_studyModalities.emplace(key, list);
        return list;
    }
    int64_t InstancesOfSeries(int64_t key)
    {
        return Count(m_seriesInstances, key, "SELECT COUNT(*) FROM IMAGE WHERE SERIES_PRKEY = ?1");
    }

  private:
    // Each cache belongs to one SQL text, since the key alone identifies an entry; sharing a map
    // between two statements would mix their counts. The SQL must take the key as ?1 and return
    // the count in its first column.
    int64_t Count(std::unordered_map<int64_t, int64_t>& cache, int64_t key, const char* sql)
    {
        const auto it = cache.find(key);
        if (it != cache.end()) return it->second;
        // Stays 0 when the statement cannot be prepared or gives no row, and that 0 is cached like
        // a real count, so the statement is not tried again for this key.
        int64_t count = 0;
        SQLStatement statement(m_db, sql);
        if (statement.IsPrepared())
        {
            statement.BindInt(1, key);
            if (statement.Step() == SQLITE_ROW) count = statement.Integer(0);
        }
        cache.emplace(key, count);
        return count;
    }

    sqlite3* m_db;
    std::unordered_map<int64_t, CStringA> m_studyModalities;
    std::unordered_map<int64_t, int64_t> m_patientStudies, m_patientSeries, m_patientInstances, m_studySeries,
        m_studyInstances, m_seriesInstances;
};

// The related counts go out as decimal text, not as 16-bit numbers, so they are not clamped at
// 65535.
CStringA Decimal(int64_t number)
{
    return CStringA(std::to_string(number).c_str());
}

// Answers only the three patient-level counts. An empty result means the tag is not one of them
// and the caller goes on to its next source; a count of zero is the text "0", not an empty result.
// A query runs only when its tag was asked for.
std::optional<Value> PatientCount(uint32_t tag, int64_t patientKey, RelatedCounts& counts)
{
    switch (tag)
    {
    case Tag(0x0020, 0x1200):
        return Text(Decimal(counts.StudiesOfPatient(patientKey)));
    case Tag(0x0020, 0x1202):
        return Text(Decimal(counts.SeriesOfPatient(patientKey)));
    case Tag(0x0020, 0x1204):
        return Text(Decimal(counts.InstancesOfPatient(patientKey)));
    }
    return std::nullopt;
}

// Must be asked before StudyValue, which also knows (0020,1208) and (0008,0061) but takes them
// from the stored study row.
std::optional<Value> StudyCount(uint32_t tag, int64_t studyKey, RelatedCounts& counts)
{
    switch (tag)
    {
    case Tag(0x0020, 0x1206):
        return Text(Decimal(counts.SeriesOfStudy(studyKey)));
    case Tag(0x0020, 0x1208):
        return Text(Decimal(counts.InstancesOfStudy(studyKey)));
    case Tag(0x0008, 0x0061):
        return Text(counts.ModalitiesOfStudy(studyKey));
    }
    return std::nullopt;
}

// The counts of the series, its study and its patient, for the answers below study level.
std::optional<Value> UpperCount(uint32_t tag, const _KDBSeries& series, RelatedCounts& counts)
{
    // Tries the narrowest level first and passes on tags it does not know. The study and patient
    // keys are read from the study record inside the series, so that record must be filled in.
    if (tag == Tag(0x0020, 0x1209)) return Text(Decimal(counts.InstancesOfSeries(series.nSeriesPrKey)));
    if (auto count = StudyCount(tag, series.study.nStudyPrKey, counts)) return count;
    return PatientCount(tag, series.study.nPatientPrKey, counts);
}

// The end of the chain from image to series to study to patient. A tag unknown here has no source,
// and Answer then sends its element empty.
std::optional<Value> PatientValue(uint32_t tag, const _KDBPatient& p)
{
    switch (tag)
    {
    case Tag(0x0010, 0x0010):
        return Text(p.strPatientNameAsSent);
    case Tag(0x0010, 0x0020):
        return Text(p.strPatientIDAsSent);
    case Tag(0x0010, 0x0030):
        return Text(p.strPatientBirthDate);
    case Tag(0x0010, 0x0040):
        return Text(p.strPatientSex);
    }
    return std::nullopt;
}

// Values of the study row, with everything else handed on to the patient record inside it. That
// record must be complete by now; FindQueryStudies copies it in.
std::optional<Value> StudyValue(uint32_t tag, const _KDBStudy& s)
{
    switch (tag)
    {
    case Tag(0x0020, 0x000D):
        return Text(s.strStudyInstanceUID);
    case Tag(0x0020, 0x0010):
        return Text(s.strStudyID);
    case Tag(0x0020, 0x1208):
        return Text(s.strFilesInStudy);
    case Tag(0x0008, 0x0020):
        return Text(s.strStudyDate);
    case Tag(0x0008, 0x0030):
        return Time(s.strStudyTime);
    case Tag(0x0008, 0x0050):
        return Text(s.strAccessionNumber);
    case Tag(0x0008, 0x0061):
        return Text(CodeList(s.strModalitiesInStudy));
    case Tag(0x0008, 0x0080):
        return Text(s.strInstitutionName);
    case Tag(0x0008, 0x0090):
        return Text(s.strReferPhysicianAsSent);
    case Tag(0x0008, 0x1030):
        return Text(s.strStudyDescription);
    }
    return PatientValue(tag, s.patient);
}

std::optional<Value> SeriesValue(uint32_t tag, const _KDBSeries& r)
{
    switch (tag)
    {
    // Stops this tag from falling through to StudyValue and its stored count. Below study level
    // the number comes from UpperCount, which SearchDatabase asks first.
    case Tag(0x0020, 0x1208):
        return std::nullopt;
    case Tag(0x0020, 0x000E):
        return Text(r.strSeriesInstanceUID);
    case Tag(0x0020, 0x0011):
        return Text(r.strSeriesNumber);
    case Tag(0x0020, 0x1209):
        return Text(r.strFilesInSeries);
    case Tag(0x0008, 0x0021):
        return Text(r.strSeriesDate);
    case Tag(0x0008, 0x0031):
        return Time(r.strSeriesTime);
    case Tag(0x0008, 0x0060):
        return Text(r.strModality);
    case Tag(0x0008, 0x103E):
        return Text(r.strSeriesDescription);
    }
    return StudyValue(tag, r.study);
}

// Takes the series separately because the image record is not used to reach its parents. Tags
// without a case fall through series, study and patient in turn.
std::optional<Value> ImageValue(uint32_t tag, const _KDBImage& i, const _KDBSeries& r)
{
    switch (tag)
    {
    case Tag(0x0008, 0x0008):
        return Text(i.strImageType);
    case Tag(0x0008, 0x0016):
        return Text(i.strSOPClassUID);
    case Tag(0x0008, 0x0018):
        return Text(i.strSOPInstanceUID);
    case Tag(0x0008, 0x0020):
        return Text(r.study.strStudyDate);
    case Tag(0x0008, 0x0022):
        return Text(i.strAcquisitionDate);
    case Tag(0x0008, 0x0023):
        return Text(i.strImageDate);
    case Tag(0x0008, 0x0032):
        return Time(i.strAcquisitionTime);
    case Tag(0x0008, 0x0033):
        return Time(i.strImageTime);
    case Tag(0x0008, 0x0060):
        return Text(r.strModality);
    case Tag(0x0008, 0x103E):
        return Text(r.strSeriesDescription);
    case Tag(0x0010, 0x0010):
        return Text(r.study.patient.strPatientNameAsSent);
    case Tag(0x0010, 0x0020):
        return Text(r.study.patient.strPatientIDAsSent);
    // The instance's place in the hierarchy: a peer cannot retrieve it without them.
    case Tag(0x0020, 0x000D):
        return Text(r.study.strStudyInstanceUID);
    case Tag(0x0020, 0x000E):
        return Text(r.strSeriesInstanceUID);
    case Tag(0x0020, 0x0011):
        return Text(r.strSeriesNumber);
    case Tag(0x0020, 0x0012):
        return Text(i.strAcquisitionNumber);
    case Tag(0x0020, 0x0013):
        return Text(i.strImageNumber);
    case Tag(0x0028, 0x0002):
        // This column is text, so it is parsed before it can go out as a 16-bit US element.
        return Number(SQLStatement::ParseInteger(i.strSamplesPerPixel));
    case Tag(0x0028, 0x0004):
        return Text(i.strPhotometricInterpretation);
    case Tag(0x0028, 0x0008):
        return Text(i.strNumberOfFrames);
    case Tag(0x0028, 0x0010):
        return Number(i.nRows);
    case Tag(0x0028, 0x0011):
        return Number(i.nColumns);
    case Tag(0x0028, 0x0100):
        return Number(uint16_t(i.nBitsAllocated));
    }
    // Every other key of the series, study and patient the image lies in, as those levels answer it.
    return SeriesValue(tag, r);
}

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative and never
// reach 0x80. Empty text counts as ASCII.
bool IsAscii(const CStringA& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

// One answer: an element for each element of the query, valued from the row (empty without a
// source). Every text is UTF-8, and the answer says so whenever the query asked for the character
// set or a value needs it.
template <class Lookup>
MCNetFieldArray Answer(const MCNetFieldArray& query, const CStringA& levelValue, Lookup lookup)
{
    MCNetFieldArray answer;
    bool hasCharset = false, needsCharset = false;
    // Follows the order of the query, so the answer's elements come in the order asked.
    for (unsigned long n = 0; n < query.GetFieldCount(); ++n)
    {
        const MCNetField* asked = query.GetField(n);
        if (!asked) continue;
        const uint32_t tag = Tag(asked->GetGroup(), asked->GetElement());
        std::optional<Value> value;
        if (tag == Tag(0x0008, 0x0005))
        {
            // Replaces whatever character set the query named, since the texts are sent as UTF-8
            // regardless of it.
            value = Text("ISO_IR 192");
            hasCharset = true;
        }
        else if (tag == Tag(0x0008, 0x0052))
        {
            // The retrieve level is echoed from the query, not looked up, because no row holds it.
            value = Text(levelValue);
        }
        else
        {
            // The lookup supplies the level-specific part: SearchDatabase passes a lambda that
            // tries the counts first and the row after them.
            value = lookup(tag);
        }
        MCNetField field;
        if (value && value->number)
        {
            field.AddUS(asked->GetGroup(), asked->GetElement(), *value->number);
        }
        else
        {
            // A tag without a source still gets its element, with empty text, so the peer sees
            // that the key was handled but has no value.
            const CStringA text = value ? value->text : CStringA();
            needsCharset = needsCharset || !IsAscii(text);
            field.AddText(asked->GetGroup(), asked->GetElement(), text);
        }
        answer.Add(field);
    }
    // Adds the character set only when the query did not ask for it, so it never appears twice. A
    // patient name "Müller" brings it in, as ü takes two bytes above 0x7F; a row of plain ASCII
    // goes without.
    if (needsCharset && !hasCharset)
    {
        MCNetField charset;
        charset.AddText(0x0008, 0x0005, "ISO_IR 192");
        answer.Add(charset);
    }
    return answer;
}
} // namespace

// Fills patients and studies, or patients alone for a patient-level query that is not a retrieve.
// Returns false once the socket is closed; the lists may then be partly filled and should not be
// used as a full result.
bool NSSQLServer::FindQueryStudies(const QueryKeys& keys, bool forRetrieve,
                                   std::vector<NSDBPatient>& patients, std::vector<NSDBStudy>& studies,
                                   const std::atomic<int>* socket)
{
    if (keys.GetLevel() == QueryKeys::Level::Patient && !forRetrieve)
    {
        FindPatient(keys.PatientSearch(forRetrieve), patients);
        return !Closed(socket);
    }
    std::vector<NSDBStudy> found;
    FindStudy(keys.StudySearch(), found);
    // Only the patients of the studies found need reading; a long list reads them all instead.
    DatabaseSearch patientSearch = keys.PatientSearch(forRetrieve);
    // Without studies there is nothing to attach patients to, so the patient table is not read and
    // both lists stay as they were.
    if (found.empty()) return !Closed(socket);
    // A set, so a patient with many studies is listed once: three studies of two patients give two
    // keys.
    std::set<int32_t> keysFound;
    for (const NSDBStudy& study : found)
        keysFound.insert(study.record.nPatientPrKey);
    // Keeps the key list in the statement bounded. Above 500 the patient search runs on the
    // query's own keys only, and patients without a found study are skipped further down.
    if (keysFound.size() <= 500)
    {
        std::vector<CStringA> patientKeys;
        for (int32_t key : keysFound)
            patientKeys.push_back(std::to_string(key).c_str());
        patientSearch.OneOf(DatabaseSearch::Column::PatientPrKey, patientKeys);
    }
    FindPatient(patientSearch, patients);
    // Studies grouped under their patients in patient order; a study whose patient was not found goes.
    std::unordered_map<int32_t, std::vector<size_t>> byPatient;
    // Keeps positions instead of copies, so each study can be moved out of found later. Studies of
    // one patient stay in the order FindStudy gave them.
    for (size_t i = 0; i < found.size(); ++i)
        byPatient[found[i].record.nPatientPrKey].push_back(i);
    for (const NSDBPatient& patient : patients)
    {
        if (Closed(socket)) return false;
        const auto it = byPatient.find(patient.record.nPatientPrKey);
        if (it == byPatient.end()) continue;
        for (size_t i : it->second)
        {
            // The moved-from entry in found is not read again, as each position stands under one
            // patient key only. The full patient record is then copied in, which StudyValue and
            // the levels below rely on for patient tags.
            NSDBStudy& study = studies.emplace_back(std::move(found[i]));
            study.record.patient = patient.record;
        }
    }
    return !Closed(socket);
}

void NSSQLServer::SearchDatabase(MCNetFieldArray& query, std::vector<MCNetFieldArray>& answers,
                                 const std::atomic<int>* socket)
{
    // Without a connection the caller's answers are left untouched; past this point earlier
    // content is dropped.
    if (!m_bConnected) return;
    answers.clear();
    const QueryKeys keys(query);
    // A reference into keys, so keys has to live until the last answer is built.
    const CStringA& level = keys.GetLevelValue();
    std::vector<NSDBPatient> patients;
    std::vector<NSDBStudy> studies;
    const bool open = FindQueryStudies(keys, false, patients, studies, socket);
    // One object for the whole search, so its caches work across answers: 100 studies of one
    // patient count that patient's studies once.
    RelatedCounts counts(m_pDB);
    switch (keys.GetLevel())
    {
    case QueryKeys::Level::Patient:
        for (const NSDBPatient& patient : patients)
        {
            // A search cut short gives no answers even if some rows were read. The break leaves
            // the loop, and the check at the end of the method clears what was built.
            if (!open || Closed(socket)) break;
            answers.push_back(Answer(query, level,
                                     [&](uint32_t tag)
                                     {
                                         if (auto count =
                                                 PatientCount(tag, patient.record.nPatientPrKey, counts))
                                             return count;
                                         return PatientValue(tag, patient.record);
                                     }));
        }
        break;
    case QueryKeys::Level::Study:
        for (const NSDBStudy& study : studies)
        {
            if (!open || Closed(socket)) break;
            answers.push_back(Answer(query, level,
                                     [&](uint32_t tag)
                                     {
                                         // Counts come before the row, at this level and below, so
                                         // a fresh number wins over the one stored in the study.
                                         if (auto count = StudyCount(tag, study.record.nStudyPrKey, counts))
                                             return count;
                                         if (auto count =
                                                 PatientCount(tag, study.record.nPatientPrKey, counts))
                                             return count;
                                         return StudyValue(tag, study.record);
                                     }));
        }
        break;
    case QueryKeys::Level::Series:
    case QueryKeys::Level::Image:
    {
        const bool images = keys.GetLevel() == QueryKeys::Level::Image;
        // Does not depend on the study, so it is built once and reused for each of them; the
        // series search carries the study's key and is made anew each time.
        const DatabaseSearch imageSearch = keys.ImageSearch(true);
        for (NSDBStudy& study : studies)
        {
            if (!open || Closed(socket)) break;
            // Series are loaded one study at a time and cleared after their answers, so memory
            // holds the rows of one study, not of the whole result. At series level a null image
            // search is passed, as those answers use no image.
            LoadSeries(keys.SeriesSearch(study.record.nStudyPrKey, true), images ? &imageSearch : nullptr,
                       false, study);
            for (const NSDBSeries& series : study.series)
            {
                if (!images)
                {
                    if (Closed(socket)) break;
                    answers.push_back(Answer(query, level,
                                             [&](uint32_t tag)
                                             {
                                                 if (auto count = UpperCount(tag, series.record, counts))
                                                     return count;
                                                 return SeriesValue(tag, series.record);
                                             }));
                    continue;
                }
                for (const NSDBImage& image : series.images)
                {
                    // Leaves only the image loop. The remaining series stop at their first image
                    // in the same way, and the check at the top of the study loop ends the rest.
                    if (Closed(socket)) break;
                    answers.push_back(Answer(query, level,
                                             [&](uint32_t tag)
                                             {
                                                 if (auto count = UpperCount(tag, series.record, counts))
                                                     return count;
                                                 return ImageValue(tag, image.record, series.record);
                                             }));
                }
            }
            // The answers hold what they need; the rows can go.
            study.series.clear();
        }
        break;
    }
    // A query without a usable level selects no branch, so its answers stay empty.
    case QueryKeys::Level::None:
        break;
    }
    // A peer that has gone gets no partial list: answers built before the socket closed are
    // dropped.
    if (Closed(socket)) answers.clear();
}

// Runs one query on a connection of its own, opened and closed within the call. If the database
// cannot be opened, it returns without touching the answers, so a caller cannot tell that from a
// search without matches if it passed an empty list.
void SearchDatabase(MCNetFieldArray& query, std::vector<MCNetFieldArray>& answers,
                    const std::atomic<int>* socket)
{
    NSSQLServer server;
    if (!server.Open(DNL_GetImageFolder())) return;
    server.SearchDatabase(query, answers, socket);
    server.Close();
}
