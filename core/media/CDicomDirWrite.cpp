// Writing a media directory tree as a DICOMDIR: one data set with a preamble, one directory record
// per patient, study, series and image, each filled from a file of its level, laid out, measured and
// written by the header writer.
#include "CDicomDir.h"

#include "CDicom.h"
#include "CDicomDirImage.h"
#include "CDicomFile.h"
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "DicomCharset.h"
#include "FileSetPath.h"
#include "PasswordContainer.h"
#include "Utility.h"
#include "TransferSyntaxUIDs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <openssl/crypto.h>
#include <span>
#include <sys/stat.h>
#include <vector>

namespace
{
constexpr const char* kMediaStorageDirectory = "1.2.840.10008.1.3.10";
using TransferSyntaxUID::kExplicitBig;
using TransferSyntaxUID::kExplicitLittle;
using TransferSyntaxUID::kImplicitLittle;
constexpr const char* kUnknownUID = "1.840.99999.99.99.9";

constexpr uint32_t Key(uint16_t g, uint16_t e)
{
    return (uint32_t(g) << 16) | e;
}
constexpr uint16_t GroupOf(uint32_t key)
{
    return uint16_t(key >> 16);
}
constexpr uint16_t ElementOf(uint32_t key)
{
    return uint16_t(key & 0xFFFF);
}

constexpr uint32_t kPatientKeys[] = {Key(0x0008, 0x0005), Key(0x0010, 0x0010), Key(0x0010, 0x0020),
                                     Key(0x0010, 0x0030), Key(0x0010, 0x0040)};
constexpr uint32_t kStudyKeys[] = {Key(0x0008, 0x0005), Key(0x0008, 0x0020), Key(0x0008, 0x0030),
                                   Key(0x0008, 0x0050), Key(0x0008, 0x1030), Key(0x0020, 0x000D),
                                   Key(0x0020, 0x0010)};
constexpr uint32_t kSeriesKeys[] = {
    Key(0x0008, 0x0005), Key(0x0008, 0x0021), Key(0x0008, 0x0031), Key(0x0008, 0x0060), Key(0x0008, 0x0080),
    Key(0x0008, 0x0081), Key(0x0008, 0x103E), Key(0x0008, 0x1050), Key(0x0020, 0x000E), Key(0x0020, 0x0011)};
constexpr uint32_t kImageKeys[] = {Key(0x0008, 0x0005), Key(0x0008, 0x0008), Key(0x0008, 0x0016),
                                   Key(0x0008, 0x0018), Key(0x0008, 0x0023), Key(0x0008, 0x0033),
                                   Key(0x0018, 0x0015), Key(0x0020, 0x0013), Key(0x0020, 0x0052),
                                   Key(0x0028, 0x0010), Key(0x0028, 0x0011)};
// What a structured report's record adds: Verification DateTime, Concept Name Code Sequence,
// Completion Flag, Verification Flag.
constexpr uint32_t kReportKeys[] = {Key(0x0040, 0xA030), Key(0x0040, 0xA043), Key(0x0040, 0xA491),
                                    Key(0x0040, 0xA493)};
// Keys a record must carry even when empty; a file without them gets a zero-length value.
constexpr uint32_t kEmptyWhenMissing[] = {Key(0x0010, 0x0010), Key(0x0008, 0x0050), Key(0x0008, 0x1030)};

constexpr std::span<const uint32_t> kLevelKeys[] = {kPatientKeys, kStudyKeys, kSeriesKeys, kImageKeys};

// What one image's file contributes: the keys of every level, and how to reference it.
struct FileKeys
{
    std::map<uint32_t, std::unique_ptr<CDicomTag>> values;
    CStringA sopClass, sopInstance, transferSyntax;
    bool structuredReport = false;
};

CStringA TextOf(const CDicomHeader& header, uint16_t g, uint16_t e)
{
    return CDicomDirContent::ValueOf(&header, g, e);
}

// Sequences and items inside a record follow the record's own length form; with defined lengths
// the writer settles the values from what it writes.
void SetLengthForm(CDicomTag* e, bool useLengths, int depth = 0)
{
    if (!e || depth > 64) return;
    if (e->GetVR() == "SQ" || e->IsItem())
    {
        e->SetShortSize(0);
        e->SetLongSize(useLengths ? 0 : CDicomTag::UNDEFINED_LENGTH);
    }
    for (CDicomTag* child : e->GetSQSubTag())
        SetLengthForm(child, useLengths, depth + 1);
}

// A key as a record carries it: the file's value bytes unchanged, padded to even length, under
// the dictionary's VR when the file had none usable.
std::unique_ptr<CDicomTag> KeyCopy(const CDicomTag* tag, bool useLengths)
{
    auto copy = std::make_unique<CDicomTag>(*tag);
    copy->SetParentTag(nullptr);
    const CStringA own = copy->GetVR();
    if (own.GetLength() != 2 || !copy->IsValidVR() || own == "UN")
    {
        const CStringA vr = CDicomTag(tag->GetGroup(), tag->GetElement()).GetVR();
        copy->SetVR(vr.GetLength() == 2 ? vr : CStringA("UN"));
    }
    if (copy->GetVR() == "SQ")
        SetLengthForm(copy.get(), useLengths);
    else
    {
        // Only a sequence may stand without a length; a key without bytes is written empty.
        if (copy->IsUndefinedLength() || !copy->GetData()) copy->SetData(0, 0, nullptr);
        copy->ValidateTag(nullptr);
    }
    return copy;
}

// Takes the keys of a sample file.
void TakeKeys(const CDicomHeader& header, FileKeys& keys, bool useLengths)
{
    auto take = [&](std::span<const uint32_t> list)
    {
        for (uint32_t key : list)
        {
            const CDicomTag* tag = header.GetTag(GroupOf(key), ElementOf(key));
            if (tag && !keys.values.count(key)) keys.values[key] = KeyCopy(tag, useLengths);
        }
    };
    for (std::span<const uint32_t> list : kLevelKeys)
        take(list);
    take(kReportKeys);
    keys.sopClass =
        header.GetTag(0x0002, 0x0002) ? TextOf(header, 0x0002, 0x0002) : TextOf(header, 0x0008, 0x0016);
    keys.sopInstance =
        header.GetTag(0x0002, 0x0003) ? TextOf(header, 0x0002, 0x0003) : TextOf(header, 0x0008, 0x0018);
    if (keys.sopClass.IsEmpty()) keys.sopClass = kUnknownUID;
    if (keys.sopInstance.IsEmpty()) keys.sopInstance = kUnknownUID;
    keys.transferSyntax = TextOf(header, 0x0002, 0x0010);
    if (keys.transferSyntax.IsEmpty())
        // A file without meta group is referenced in the encoding it was read in.
        keys.transferSyntax = header.IsImplicitVR()  ? kImplicitLittle
                              : header.IsBigEndian() ? kExplicitBig
                                                     : kExplicitLittle;
    keys.structuredReport = TextOf(header, 0x0008, 0x0060) == "SR";
}

bool ReadKeys(const CStringA& path, const CStringA& password, FileKeys& keys, bool useLengths)
{
    if (CDicomFile::IsEncryptedFile(path))
    {
        std::unique_ptr<CDicomFile> file(password.IsEmpty() ? nullptr : CDicomFile::ReadFile(path, password));
        if (!file) return false;
        TakeKeys(*file, keys, useLengths);
        return true;
    }
    CDicomFile file;
    if (!file.ReadHeader(path, true)) return false;
    // A report's record keys lie beyond the groups a header read takes.
    if (TextOf(file, 0x0008, 0x0060) == "SR" && !file.ReadFile(path, false)) return false;
    TakeKeys(file, keys, useLengths);
    return true;
}

void AddText(CDicomTag& item, uint16_t g, uint16_t e, const CStringA& text)
{
    CDicomTag tag(g, e, text.GetString()); // padded to even length by its VR
    item.AddTag(&tag);
}

void AddNumber(CDicomTag& item, uint16_t g, uint16_t e, uint32_t value, unsigned int size)
{
    unsigned char bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    CDicomTag tag(g, e, size, bytes);
    item.AddTag(&tag);
}

using Record = std::unique_ptr<CDicomTag>;

// One directory record; the offsets are filled in once every record has its place.
Record MakeRecord(int level, const FileKeys& keys)
{
    auto item = std::make_unique<CDicomTag>(0xFFFE, 0xE000);
    static const char* const kTypes[] = {"PATIENT", "STUDY", "SERIES", "IMAGE"};
    AddNumber(*item, 0x0004, 0x1400, 0, 4);
    AddNumber(*item, 0x0004, 0x1410, 0xFFFF, 2);
    AddNumber(*item, 0x0004, 0x1420, 0, 4);
    AddText(*item, 0x0004, 0x1430, level == 3 && keys.structuredReport ? "SR DOCUMENT" : kTypes[level]);
    if (level == 3 && keys.structuredReport)
        for (uint32_t key : kReportKeys)
            if (keys.values.count(key)) item->AddTag(keys.values.at(key).get());
    for (uint32_t key : kLevelKeys[level])
    {
        if (key == Key(0x0008, 0x0008) && keys.structuredReport) continue;
        auto it = keys.values.find(key);
        // An empty character set means the default one, which a record states by leaving it out.
        if (it != keys.values.end() && key == Key(0x0008, 0x0005) && it->second->GetDataSize() == 0) continue;
        if (it != keys.values.end())
            item->AddTag(it->second.get());
        else
            for (uint32_t required : kEmptyWhenMissing)
                if (required == key)
                {
                    CDicomTag empty(GroupOf(key), ElementOf(key));
                    item->AddTag(&empty);
                }
    }
    return item;
}

// Type 1 keys a record must carry with a value. A file without one gets one made up for its record
// only: a new UID, an ID of our own, a running number, or the file's own date and time.
enum class Invented
{
    Uid,
    PatientId,
    StudyId,
    Running,
    FileDate,
    FileTime,
    FileDateTime,
    Text
};
struct RequiredKey
{
    uint32_t key;
    Invented how;
    const char* text = nullptr; // for Invented::Text
};
constexpr RequiredKey kPatientRequired[] = {{Key(0x0010, 0x0020), Invented::PatientId}};
constexpr RequiredKey kStudyRequired[] = {{Key(0x0008, 0x0020), Invented::FileDate},
                                          {Key(0x0008, 0x0030), Invented::FileTime},
                                          {Key(0x0020, 0x000D), Invented::Uid},
                                          {Key(0x0020, 0x0010), Invented::StudyId}};
constexpr RequiredKey kSeriesRequired[] = {{Key(0x0008, 0x0060), Invented::Text, "OT"},
                                           {Key(0x0020, 0x000E), Invented::Uid},
                                           {Key(0x0020, 0x0011), Invented::Running}};
constexpr RequiredKey kImageRequired[] = {{Key(0x0020, 0x0013), Invented::Running}};
constexpr RequiredKey kReportRequired[] = {{Key(0x0008, 0x0023), Invented::FileDate},
                                           {Key(0x0008, 0x0033), Invented::FileTime},
                                           {Key(0x0020, 0x0013), Invented::Running},
                                           {Key(0x0040, 0xA491), Invented::Text, "PARTIAL"},
                                           {Key(0x0040, 0xA493), Invented::Text, "UNVERIFIED"}};

// Invents what a record lacks, one running count per kind of ID.
class KeyInventor
{
  public:
    explicit KeyInventor(CDicomDirWriteReport* report) : m_report(report) {}

    // Fills the record's missing type 1 keys; `file` is the source file of its keys, `running` the
    // record's place among its siblings (from 1).
    void Fill(CDicomTag& record, int level, bool report, const CStringA& folder, const CStringA& file,
              unsigned long running)
    {
        std::span<const RequiredKey> required = level == 0   ? std::span<const RequiredKey>(kPatientRequired)
                                                : level == 1 ? std::span<const RequiredKey>(kStudyRequired)
                                                : level == 2 ? std::span<const RequiredKey>(kSeriesRequired)
                                                : report     ? std::span<const RequiredKey>(kReportRequired)
                                                             : std::span<const RequiredKey>(kImageRequired);
        for (const RequiredKey& r : required)
            Ensure(record, r, folder, file, running);
        // A verified report names when it was verified.
        if (report && HasText(record, Key(0x0040, 0xA493), "VERIFIED"))
            Ensure(record, {Key(0x0040, 0xA030), Invented::FileDateTime}, folder, file, running);
    }

  private:
    // Padding alone is no value: an anonymised file blanks its keys to spaces.
    static bool IsBlank(const CDicomTag& tag)
    {
        const unsigned char* data = tag.GetData();
        if (!data) return true;
        for (unsigned int i = 0; i < tag.GetDataSize(); ++i)
            if (data[i] != ' ' && data[i] != '\0') return false;
        return true;
    }

    static bool HasText(CDicomTag& record, uint32_t key, const char* text)
    {
        const CDicomTag* tag = record.GetSQTag(GroupOf(key), ElementOf(key));
        if (!tag || !tag->GetData()) return false;
        CStringA value((const char*)tag->GetData(), tag->GetDataSize());
        value.Trim();
        return value == text;
    }

    void Ensure(CDicomTag& record, const RequiredKey& r, const CStringA& folder, const CStringA& file,
                unsigned long running)
    {
        const CDicomTag* tag = record.GetSQTag(GroupOf(r.key), ElementOf(r.key));
        if (tag && tag->GetDataSize() > 0 && !tag->IsUndefinedLength() && !IsBlank(*tag)) return;
        const CStringA value = Make(r, FileSetPath::Resolve(folder, file), running);
        CDicomTag made(GroupOf(r.key), ElementOf(r.key), value.GetString());
        record.AddTag(&made);
        if (m_report)
        {
            char line[40];
            std::snprintf(line, sizeof line, ": (%04X,%04X) ", GroupOf(r.key), ElementOf(r.key));
            m_report->m_vInventedKeys.push_back(file + line + value);
        }
    }

    CStringA Make(const RequiredKey& r, const CStringA& path, unsigned long running)
    {
        char text[72] = {};
        switch (r.how)
        {
        case Invented::Uid:
            CDicom::GenerateUniqueIdentifier(text, CStringA());
            break;
        case Invented::PatientId:
            std::snprintf(text, sizeof text, "QMPAT%06lu", ++m_patients);
            break;
        case Invented::StudyId:
            std::snprintf(text, sizeof text, "QMSTUDY%06lu", ++m_studies);
            break;
        case Invented::Running:
            std::snprintf(text, sizeof text, "%lu", running);
            break;
        case Invented::FileDate:
        case Invented::FileTime:
        case Invented::FileDateTime:
        {
            struct stat info
            {
            };
            const time_t when = stat(path, &info) == 0 ? info.st_mtime : std::time(nullptr);
            struct tm local
            {
            };
            localtime_r(&when, &local);
            const char* format = r.how == Invented::FileDate   ? "%Y%m%d"
                                 : r.how == Invented::FileTime ? "%H%M%S"
                                                               : "%Y%m%d%H%M%S";
            std::strftime(text, sizeof text, format, &local);
            break;
        }
        case Invented::Text:
            std::snprintf(text, sizeof text, "%s", r.text);
            break;
        }
        return CStringA(text);
    }

    CDicomDirWriteReport* m_report;
    unsigned long m_patients = 0, m_studies = 0;
};

// The meta group and the file-set identification, both root offsets 0 until the records are placed.
void AddFileSetElements(CDicomHeader& dicomdir)
{
    dicomdir.SetPreable(true);
    dicomdir.SetHasGroupLength(false);
    // Listed first, the meta group's length follows the group as it grows.
    unsigned char zero[4] = {};
    CDicomTag metaLength(0x0002, 0x0000, 4u, zero);
    dicomdir.AddDICOMDIRTag(&metaLength);
    char instanceUID[65] = {};
    CDicom::GenerateUniqueIdentifier(instanceUID, CStringA());
    dicomdir.CreateMetaHeader(kExplicitLittle, kMediaStorageDirectory, instanceUID);
    // The sender's title describes image files only.
    dicomdir.RemoveTag(0x0002, 0x0016);

    CDicomTag fileSetID(0x0004, 0x1130, "QUILLMERE ");
    dicomdir.AddDICOMDIRTag(&fileSetID);
    unsigned char bytes[4] = {};
    CDicomTag first(0x0004, 0x1200, 4u, bytes), last(0x0004, 0x1202, 4u, bytes),
        flag(0x0004, 0x1212, 2u, bytes);
    dicomdir.AddDICOMDIRTag(&first);
    dicomdir.AddDICOMDIRTag(&last);
    dicomdir.AddDICOMDIRTag(&flag);
}

// The plain directory goes to disc through a temporary file; an encrypted one is sealed in memory
// first, so the plain bytes never reach the disc.
bool WriteDicomdir(CDicomHeader& dicomdir, const CStringA& path, const CStringA& password)
{
    if (password.IsEmpty()) return dicomdir.WriteFile(path);
    const unsigned long size = dicomdir.CalculateFileSize();
    unsigned long capacity = size;
    auto* plain = static_cast<unsigned char*>(std::malloc(size));
    if (!plain) return false;
    bool ok = dicomdir.SerializeFile(plain, capacity);
    CChar utf8 = CStringToUTF8(password);
    unsigned char* sealed = nullptr;
    unsigned long sealedSize = 0;
    if (ok && utf8.Get())
    {
        EncryptFile(plain, size, utf8.Get(), sealed, sealedSize);
        OPENSSL_cleanse(utf8.Get(), std::strlen(utf8.Get()));
    }
    if (plain)
    {
        OPENSSL_cleanse(plain, size);
        std::free(plain);
    }
    if (!sealed) return false;
    ok = WriteBinaryFile(path, sealed, sealedSize);
    std::free(sealed);
    return ok;
}
} // namespace

bool CDicomDir::CreateDICOMDIRFile(CDicomDir& dir, bool useLengths, CDicomDirWriteReport* report)
{
    const CStringA folder = FileSetPath::WithSlash(dir.GetPath());
    // A tree without a folder has no place for its directory; the working directory is never assumed.
    if (folder.IsEmpty()) return false;
    const CStringA password = dir.GetPassword();
    std::vector<Record> records;
    KeyInventor inventor(report);

    std::vector<CDicomDirPatient*> patients;
    {
        CMutexLock lock(dir.m_hMutex);
        patients = dir.m_vPatients;
    }
    for (CDicomDirPatient* patient : patients)
    {
        if (!patient) continue;
        std::vector<Record> patientRecords;
        const FileKeys* patientSample = nullptr;
        CStringA patientFile;
        unsigned long studiesWritten = 0;
        std::vector<std::unique_ptr<FileKeys>> keep;
        for (unsigned long s = 0; s < patient->GetStudyCount(); ++s)
        {
            CDicomDirStudy* study = patient->GetStudy(s);
            if (!study) continue;
            std::vector<Record> studyRecords;
            const FileKeys* studySample = nullptr;
            CStringA studyFile;
            unsigned long seriesWritten = 0;
            for (unsigned long r = 0; r < study->GetSeriesCount(); ++r)
            {
                CDicomDirSeries* series = study->GetSeries(r);
                if (!series) continue;
                std::vector<Record> imageRecords;
                const FileKeys* seriesSample = nullptr;
                CStringA seriesFile;
                for (unsigned long i = 0; i < series->GetFileCount(); ++i)
                {
                    CDicomDirImage* image = series->GetImage(i);
                    if (!image) continue;
                    CStringA name = image->GetFileName();
                    // A full path inside the folder is kept relative to it; the working directory
                    // never decides which file is meant.
                    if (name[0] == '/' && name.GetLength() > folder.GetLength() &&
                        std::strncmp(name, folder, size_t(folder.GetLength())) == 0)
                    {
                        name = name.Mid(folder.GetLength());
                        image->SetFileName(name);
                    }
                    const CStringA path = FileSetPath::Resolve(folder, name);
                    if (path.IsEmpty())
                    {
                        if (report) report->m_vUnsafeNames.push_back(name);
                        continue;
                    }
                    auto keys = std::make_unique<FileKeys>();
                    if (!ReadKeys(path, password, *keys, useLengths))
                    {
                        if (report) report->m_vUnreadableFiles.push_back(name);
                        continue;
                    }
                    if (report && !FileSetPath::IsConformingFileID(name))
                        report->m_vNonConformingNames.push_back(name);
                    Record rec = MakeRecord(3, *keys);
                    // Names are recorded as they are: not shortened, not upper-cased.
                    const CStringA fileID = FileSetPath::ToFileID(name);
                    CChar utf8 = CStringToUTF8(fileID);
                    AddText(*rec, 0x0004, 0x1500, utf8.Get() ? CStringA(utf8.Get()) : fileID);
                    AddText(*rec, 0x0004, 0x1510, keys->sopClass);
                    AddText(*rec, 0x0004, 0x1511, keys->sopInstance);
                    AddText(*rec, 0x0004, 0x1512, keys->transferSyntax);
                    inventor.Fill(*rec, 3, keys->structuredReport, folder, name, imageRecords.size() + 1);
                    imageRecords.push_back(std::move(rec));
                    if (!seriesSample)
                    {
                        seriesSample = keys.get();
                        seriesFile = name;
                    }
                    keep.push_back(std::move(keys));
                }
                if (!seriesSample) continue;
                if (!studySample)
                {
                    studySample = seriesSample;
                    studyFile = seriesFile;
                }
                Record seriesRecord = MakeRecord(2, *seriesSample);
                inventor.Fill(*seriesRecord, 2, false, folder, seriesFile, ++seriesWritten);
                studyRecords.push_back(std::move(seriesRecord));
                for (Record& rec : imageRecords)
                    studyRecords.push_back(std::move(rec));
            }
            if (!studySample) continue;
            if (!patientSample)
            {
                patientSample = studySample;
                patientFile = studyFile;
            }
            Record studyRecord = MakeRecord(1, *studySample);
            inventor.Fill(*studyRecord, 1, false, folder, studyFile, ++studiesWritten);
            patientRecords.push_back(std::move(studyRecord));
            for (Record& rec : studyRecords)
                patientRecords.push_back(std::move(rec));
        }
        if (!patientSample) continue;
        records.push_back(MakeRecord(0, *patientSample));
        inventor.Fill(*records.back(), 0, false, folder, patientFile, records.size());
        for (Record& rec : patientRecords)
            records.push_back(std::move(rec));
    }

    CDicomHeader dicomdir;
    AddFileSetElements(dicomdir);
    CDicomTag sequence(0x0004, 0x1220);
    for (Record& rec : records)
    {
        rec->SetLongSize(useLengths ? uint32_t(dicomdir.CalculateSequenceItemSize(rec.get()) - 8)
                                    : CDicomTag::UNDEFINED_LENGTH);
        sequence.InsertTag(rec.release());
    }
    sequence.SetShortSize(0);
    sequence.SetLongSize(useLengths ? uint32_t(dicomdir.CalculateSequenceDataSize(&sequence))
                                    : CDicomTag::UNDEFINED_LENGTH);
    dicomdir.AddDICOMDIRTag(&sequence);
    // Offsets are byte positions in the file as the writer lays it out, preamble included.
    dicomdir.ValidateDICOMDIROffsets();
    return WriteDicomdir(dicomdir, folder + "DICOMDIR", password);
}
