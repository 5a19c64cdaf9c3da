// Writing a media directory tree as a DICOMDIR: explicit VR little endian with a preamble, one
// directory record per patient, study, series and image, each filled from a file of its level.
#include "CDicomDir.h"

#include "ByteWriter.h"
#include "CDicom.h"
#include "CDicomDirImage.h"
#include "CDicomFile.h"
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "DicomCharset.h"
#include "FileSetPath.h"
#include "PasswordContainer.h"
#include "Utility.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <openssl/crypto.h>
#include <string>
#include <vector>

namespace
{
// Storage class UID of a media directory, written as the DICOMDIR's own (0002,0002).
constexpr const char* kMediaStorageDirectory = "1.2.840.10008.1.3.10";
// Transfer syntax of the directory itself, and the last choice in TakeKeys for a file that names
// none.
constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";
constexpr const char* kImplicitLittle = "1.2.840.10008.1.2";
constexpr const char* kExplicitBig = "1.2.840.10008.1.2.2";
// Our implementation class; no component may start with a zero.
constexpr const char* kImplementationClassUID = "1.2.999.80261734.0.1";
// Put in a record when a file yields no class or instance UID, so that (0004,1510) and (0004,1511)
// are not empty.
constexpr const char* kUnknownUID = "1.840.99999.99.99.9";
// The length that means "read on until the delimiter"; whatever is written with it has to be
// closed by the matching FFFE item.
constexpr uint32_t kUndefined = 0xFFFFFFFF;

using Bytes = std::vector<uint8_t>;

// An element ready to be written, except for its tag, which is the key of the map that holds it.
// The length is not stored: WriteElement and EncodedSize both derive it from bytes.
struct Value
{
    std::string vr;
    Bytes bytes;            // for a sequence: its items and the sequence delimiter
    bool undefined = false; // a sequence written with undefined length
};

// What one image's file contributes: the keys of every level, and how to reference it.
struct FileKeys
{
    // A key that is absent here was absent in the file, which differs from a key whose value has
    // no bytes; MakeRecord treats the two cases differently.
    std::map<uint32_t, Value> values;
    std::string sopClass, sopInstance, transferSyntax;
    bool structuredReport = false;
};

// Puts the group in the high half, so (0010,0020) becomes 0x00100020 and numeric order equals tag
// order. The maps keyed this way therefore iterate in the ascending order that DICOM demands of a
// data set.
constexpr uint32_t Key(uint16_t g, uint16_t e)
{
    return (uint32_t(g) << 16) | e;
}

// Specific Character Set (0008,0005) stands in the lists of all four levels because a record's
// texts are copied undecoded and can be read only with the character set of the file they came
// from.
const uint32_t kPatientKeys[] = {Key(0x0008, 0x0005), Key(0x0010, 0x0010), Key(0x0010, 0x0020),
                                 Key(0x0010, 0x0030), Key(0x0010, 0x0040)};
const uint32_t kStudyKeys[] = {Key(0x0008, 0x0005), Key(0x0008, 0x0020), Key(0x0008, 0x0030),
                               Key(0x0008, 0x0050), Key(0x0008, 0x1030), Key(0x0020, 0x000D),
                               Key(0x0020, 0x0010)};
const uint32_t kSeriesKeys[] = {
    Key(0x0008, 0x0005), Key(0x0008, 0x0021), Key(0x0008, 0x0031), Key(0x0008, 0x0060), Key(0x0008, 0x0080),
    Key(0x0008, 0x0081), Key(0x0008, 0x103E), Key(0x0008, 0x1050), Key(0x0020, 0x000E), Key(0x0020, 0x0011)};
const uint32_t kImageKeys[] = {Key(0x0008, 0x0005), Key(0x0008, 0x0008), Key(0x0008, 0x0016),
                               Key(0x0008, 0x0018), Key(0x0008, 0x0023), Key(0x0008, 0x0033),
                               Key(0x0018, 0x0015), Key(0x0020, 0x0013), Key(0x0020, 0x0052),
                               Key(0x0028, 0x0010), Key(0x0028, 0x0011)};
// What a structured report's record adds: Completion Flag, Verification Flag, Concept Name Code Sequence.
const uint32_t kReportKeys[] = {Key(0x0040, 0xA043), Key(0x0040, 0xA491), Key(0x0040, 0xA493)};
// Keys a record must carry even when empty; a file without them gets a zero-length value.
const uint32_t kEmptyWhenMissing[] = {Key(0x0010, 0x0010), Key(0x0008, 0x0050), Key(0x0008, 0x1030)};

// True for the VRs whose explicit header is 12 bytes: tag, VR, two reserved bytes and a 32-bit
// length. The others have 8 bytes with a 16-bit length. WriteElement and EncodedSize both ask
// here, so the lengths computed in advance match the bytes written.
bool IsLongForm(const std::string& vr)
{
    for (const char* v : {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"})
        if (vr == v) return true;
    return false;
}

// Asks a temporary tag for its VR; an answer that is not two characters long becomes UN, because
// WriteElement writes exactly two VR bytes.
std::string DictionaryVR(uint16_t g, uint16_t e)
{
    CDicomTag probe(g, e);
    std::string vr = probe.GetVR().GetString();
    return vr.size() == 2 ? vr : std::string("UN");
}

// DICOM values have even length. UI, OB and UN are filled with a zero byte and the rest with a
// space, so v.vr must be set before this is called.
void PadEven(Value& v)
{
    if (v.bytes.size() % 2 == 0) return;
    const bool zeroPad = v.vr == "UI" || v.vr == "OB" || v.vr == "UN";
    v.bytes.push_back(zeroPad ? 0 : ' ');
}

// Builds a value from text with the dictionary's VR, which also picks the pad byte: the 19
// characters of 1.2.840.10008.1.2.1 become 20 bytes.
Value Text(uint16_t g, uint16_t e, const std::string& text)
{
    Value v{DictionaryVR(g, e), Bytes(text.begin(), text.end())};
    PadEven(v);
    return v;
}

// Low byte first, whatever the host's byte order: 0x1234 gives 34 12.
Value U16(uint16_t value)
{
    return Value{"US", Bytes{uint8_t(value & 0xFF), uint8_t(value >> 8)}};
}

// Four bytes, low byte first. UL has the 8-byte header, so the value starts 8 bytes after the
// element does; the offset fields patched later count on that.
Value U32(uint32_t value)
{
    return Value{"UL",
                 Bytes{uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)}};
}

std::string TextOf(const CDicomHeader& header, uint16_t g, uint16_t e)
{
    return CDicomDirContent::ValueOf(&header, g, e).GetString();
}

// Declared ahead because EncodeValue writes the children of sequence items with it.
void WriteElement(ByteWriter& w, uint32_t key, const Value& v);

// An element's value as written here: its bytes unchanged (padded to even length), or for a
// sequence its items re-encoded in explicit VR little endian with undefined lengths.
Value EncodeValue(const CDicomTag* tag, int depth = 0)
{
    Value v;
    const uint16_t g = tag->GetGroup(), e = tag->GetElement();
    const std::string own = tag->GetVR().GetString();
    // The tag's own VR wins when it is valid and says something; a missing, invalid or UN one is
    // replaced from the dictionary, since the output has to state a VR for every element.
    v.vr = own.size() == 2 && tag->IsValidVR() && own != "UN" ? own : DictionaryVR(g, e);
    if (v.vr == "SQ")
    {
        // With undefined lengths, no nested size has to be known before the content is written.
        v.undefined = true;
        ByteWriter w(ByteOrder::Little);
        for (const CDicomTag* item : tag->GetSQSubTag())
        {
            // Bounds the recursion: items at depth 0 to 16 are written, deeper ones are dropped,
            // and their sequence then consists of its delimiter alone.
            if (!item || depth > 16) continue;
            w.WriteU16(0xFFFE);
            w.WriteU16(0xE000);
            w.WriteU32(kUndefined);
            // Children of group FFFE are passed over below, because this function writes its own
            // item delimiters and a second set would end the item early.
            std::vector<const CDicomTag*> children(item->GetSQSubTag().begin(), item->GetSQSubTag().end());
            for (const CDicomTag* child : children)
                if (child && child->GetGroup() != 0xFFFE)
                    WriteElement(w, Key(child->GetGroup(), child->GetElement()),
                                 EncodeValue(child, depth + 1));
            w.WriteU16(0xFFFE);
            w.WriteU16(0xE00D);
            w.WriteU32(0);
        }
        // The sequence delimiter becomes part of the value, so WriteElement needs to add nothing
        // but the header. A sequence without items is these 8 bytes.
        w.WriteU16(0xFFFE);
        w.WriteU16(0xE0DD);
        w.WriteU32(0);
        v.bytes = w.Take();
        return v;
    }
    // A value of undefined length has no byte count to copy by, so it ends up empty, as does one
    // without data.
    if (tag->GetData() && tag->GetDataSize() && !tag->IsUndefinedLength())
        v.bytes.assign(tag->GetData(), tag->GetData() + tag->GetDataSize());
    PadEven(v);
    return v;
}

// Takes the keys of a sample file; the value bytes are copied unchanged.
void TakeKeys(const CDicomHeader& header, FileKeys& keys)
{
    // The arrays decay to pointers in this list, so the count is recovered below by comparing
    // pointers. A list added here needs its own branch there, or it would be walked with the size
    // of kReportKeys.
    for (const uint32_t* list : {kPatientKeys, kStudyKeys, kSeriesKeys, kImageKeys, kReportKeys})
    {
        const size_t count = list == kPatientKeys  ? std::size(kPatientKeys)
                             : list == kStudyKeys  ? std::size(kStudyKeys)
                             : list == kSeriesKeys ? std::size(kSeriesKeys)
                             : list == kImageKeys  ? std::size(kImageKeys)
                                                   : std::size(kReportKeys);
        for (size_t i = 0; i < count; ++i)
        {
            const CDicomTag* tag = header.GetTag(uint16_t(list[i] >> 16), uint16_t(list[i] & 0xFFFF));
            // A key shared by several lists, such as (0008,0005), is encoded the first time and
            // skipped afterwards.
            if (!tag || keys.values.count(list[i])) continue;
            keys.values[list[i]] = EncodeValue(tag);
        }
    }
    // The presence of the meta element decides the source, not its text: a (0002,0002) that is
    // there but empty leads to kUnknownUID, not to (0008,0016). The instance UID below follows the
    // same rule.
    keys.sopClass =
        header.GetTag(0x0002, 0x0002) ? TextOf(header, 0x0002, 0x0002) : TextOf(header, 0x0008, 0x0016);
    keys.sopInstance =
        header.GetTag(0x0002, 0x0003) ? TextOf(header, 0x0002, 0x0003) : TextOf(header, 0x0008, 0x0018);
    if (keys.sopClass.empty()) keys.sopClass = kUnknownUID;
    if (keys.sopInstance.empty()) keys.sopInstance = kUnknownUID;
    keys.transferSyntax = TextOf(header, 0x0002, 0x0010);
    if (keys.transferSyntax.empty())
        // A file without meta group is referenced in the encoding it was read in.
        keys.transferSyntax = header.IsImplicitVR()  ? kImplicitLittle
                              : header.IsBigEndian() ? kExplicitBig
                                                     : kExplicitLittle;
    // The modality must be exactly "SR"; it changes the record type and the set of keys MakeRecord
    // writes.
    keys.structuredReport = TextOf(header, 0x0008, 0x0060) == "SR";
}

// Fills keys from one file, or returns false when it cannot be read. TakeKeys copies all it needs,
// so the file object can be destroyed on return.
bool ReadKeys(const CStringA& path, const CStringA& password, FileKeys& keys)
{
    if (CDicomFile::IsEncryptedFile(path))
    {
        // An encrypted file without a password counts as unreadable, and no read is tried.
        std::unique_ptr<CDicomFile> file(password.IsEmpty() ? nullptr : CDicomFile::ReadFile(path, password));
        if (!file) return false;
        TakeKeys(*file, keys);
        return true;
    }
    CDicomFile file;
    if (!file.ReadHeader(path, true)) return false;
    // A report's record keys lie beyond the groups a header read takes.
    if (TextOf(file, 0x0008, 0x0060) == "SR" && !file.ReadFile(path, false)) return false;
    TakeKeys(file, keys);
    return true;
}

// One directory record: its elements and where its offsets sit once written.
struct Record
{
    int level = 0; // 0 patient, 1 study, 2 series, 3 image
    // Sorted by tag, so the (0004,xxxx) directory elements come before the keys copied from the
    // file.
    std::map<uint32_t, Value> elements;
    size_t start = 0;      // file offset of the item tag
    size_t nextField = 0;  // file offset of the (0004,1400) value
    size_t lowerField = 0; // file offset of the (0004,1420) value
    // Indices into the final record vector, set by LinkRecords and turned into file offsets once
    // every start is known. Reordering the vector after linking would invalidate them.
    long next = -1;        // index of the next record of the same entity
    long lower = -1;       // index of the first record of the lower entity
};

// Writes the header in the form the VR calls for, then the bytes as they are. The bytes must
// already be padded, and for an undefined length already end in their delimiter.
void WriteElement(ByteWriter& w, uint32_t key, const Value& v)
{
    w.WriteU16(uint16_t(key >> 16));
    w.WriteU16(uint16_t(key & 0xFFFF));
    w.WriteBytes(v.vr.data(), 2);
    if (IsLongForm(v.vr))
    {
        w.WriteU16(0);
        w.WriteU32(v.undefined ? kUndefined : uint32_t(v.bytes.size()));
    }
    else
        w.WriteU16(uint16_t(v.bytes.size()));
    w.WriteBytes(v.bytes.data(), v.bytes.size());
}

// The exact number of bytes WriteElement will produce for these elements: a US value takes 8 + 2 =
// 10, the two-byte OB version 12 + 2 = 14. It serves the meta group length and the explicit item
// lengths.
size_t EncodedSize(const std::map<uint32_t, Value>& elements)
{
    size_t size = 0;
    for (const auto& [key, v] : elements)
        size += (IsLongForm(v.vr) ? 12 : 8) + v.bytes.size();
    return size;
}

// Builds the record of one level from a file's keys and the key list of that level. level must be
// 0 to 3, as it indexes kTypes.
Record MakeRecord(int level, const FileKeys& keys, const uint32_t* list, size_t count)
{
    Record r;
    r.level = level;
    static const char* const kTypes[] = {"PATIENT", "STUDY", "SERIES", "IMAGE"};
    const char* type = level == 3 && keys.structuredReport ? "SR DOCUMENT" : kTypes[level];
    // Both offset elements are placeholders, but they must exist in each record, because the
    // writer notes their positions and patches them later.
    r.elements[Key(0x0004, 0x1400)] = U32(0);
    // Marks the record as in use.
    r.elements[Key(0x0004, 0x1410)] = U16(0xFFFF);
    r.elements[Key(0x0004, 0x1420)] = U32(0);
    r.elements[Key(0x0004, 0x1430)] = Text(0x0004, 0x1430, type);
    if (level == 3 && keys.structuredReport)
        for (uint32_t key : kReportKeys)
            if (keys.values.count(key)) r.elements[key] = keys.values.at(key);
    for (size_t i = 0; i < count; ++i)
    {
        // Image Type describes an image, so a report's record leaves it out even if the file has
        // it.
        if (list[i] == Key(0x0008, 0x0008) && keys.structuredReport) continue;
        // A key found in the file is copied, even if empty. A missing one is left out unless
        // kEmptyWhenMissing lists it: without a Study Description, a study record still gets a
        // zero-length (0008,1030), but without a Study ID it gets no (0020,0010).
        auto it = keys.values.find(list[i]);
        if (it != keys.values.end())
            r.elements[list[i]] = it->second;
        else
            for (uint32_t required : kEmptyWhenMissing)
                if (required == list[i])
                    r.elements[list[i]] = Value{DictionaryVR(uint16_t(list[i] >> 16), uint16_t(list[i])), {}};
    }
    return r;
}

// Links every record to the next record of its entity and to the first record below it.
void LinkRecords(std::vector<Record>& records)
{
    // Holds for each level the index of the last record under the current parent, or -1. This
    // needs the records in tree order, a parent directly before its descendants. For patient 0,
    // study 1, series 2, images 3 and 4, series 5, the result is 0.lower = 1, 1.lower = 2, 2.lower
    // = 3, 3.next = 4 and 2.next = 5.
    std::vector<long> lastAtLevel(4, -1);
    for (long i = 0; i < long(records.size()); ++i)
    {
        const int level = records[i].level;
        // The test for a negative lower lets the first child set the link and keeps later siblings
        // from overwriting it.
        if (level > 0 && lastAtLevel[level - 1] >= 0 && records[lastAtLevel[level - 1]].lower < 0)
            records[lastAtLevel[level - 1]].lower = i;
        if (lastAtLevel[level] >= 0) records[lastAtLevel[level]].next = i;
        lastAtLevel[level] = i;
        // A new parent starts a new entity below it.
        for (int deeper = level + 1; deeper < 4; ++deeper)
            lastAtLevel[deeper] = -1;
    }
}
} // namespace

// Collects the records from the tree, links them, encodes the whole file in memory with zero
// offsets, patches the offsets, then writes it, encrypted if the directory has a password. Files
// that are skipped do not make it fail; they show up in report, which may be null. False means
// that the password conversion, the encryption or the final write failed.
bool CDicomDir::CreateDICOMDIRFile(CDicomDir& dir, bool useLengths, CDicomDirWriteReport* report)
{
    const CStringA folder = FileSetPath::WithSlash(dir.GetPath());
    const CStringA password = dir.GetPassword();
    std::vector<Record> records;

    std::vector<CDicomDirPatient*> patients;
    {
        // The lock covers copying the list and is released before the slow file reading. The copy
        // holds pointers, so the patient objects are still shared with the tree.
        CMutexLock lock(dir.m_hMutex);
        patients = dir.m_vPatients;
    }
    for (CDicomDirPatient* patient : patients)
    {
        if (!patient) continue;
        // A parent's record is filled from the first readable file below it, so children are
        // gathered first and appended after their parent. The same pattern repeats for studies and
        // series.
        std::vector<Record> patientRecords;
        const FileKeys* patientSample = nullptr;
        // Owns the keys that the sample pointers refer to until the patient's record is made.
        // Because it holds pointers, growing the vector does not move the FileKeys themselves.
        std::vector<std::unique_ptr<FileKeys>> keep;
        for (unsigned long s = 0; s < patient->GetStudyCount(); ++s)
        {
            CDicomDirStudy* study = patient->GetStudy(s);
            if (!study) continue;
            std::vector<Record> studyRecords;
            const FileKeys* studySample = nullptr;
            for (unsigned long r = 0; r < study->GetSeriesCount(); ++r)
            {
                CDicomDirSeries* series = study->GetSeries(r);
                if (!series) continue;
                std::vector<Record> imageRecords;
                const FileKeys* seriesSample = nullptr;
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
                        // With the folder "/media/", the name "/media/A/IM1" becomes "A/IM1". The
                        // shorter name is also stored in the image, so the caller's tree changes.
                        name = name.Mid(folder.GetLength());
                        image->SetFileName(name);
                    }
                    const CStringA path = FileSetPath::Resolve(folder, name);
                    if (path.IsEmpty())
                    {
                        // An empty path means that the name was not resolved within the folder;
                        // the image gets no record and the loop goes on.
                        if (report) report->m_vUnsafeNames.push_back(name);
                        continue;
                    }
                    auto keys = std::make_unique<FileKeys>();
                    if (!ReadKeys(path, password, *keys))
                    {
                        if (report) report->m_vUnreadableFiles.push_back(name);
                        continue;
                    }
                    // Such a name is reported only; the image still gets its record.
                    if (report && !FileSetPath::IsConformingFileID(name))
                        report->m_vNonConformingNames.push_back(name);
                    Record rec = MakeRecord(3, *keys, kImageKeys, std::size(kImageKeys));
                    // When the conversion gives no text, the unconverted file ID is used instead.
                    CChar utf8 = CStringToUTF8(FileSetPath::ToFileID(name));
                    rec.elements[Key(0x0004, 0x1500)] = Text(
                        0x0004, 0x1500, utf8.Get() ? utf8.Get() : FileSetPath::ToFileID(name).GetString());
                    rec.elements[Key(0x0004, 0x1510)] = Text(0x0004, 0x1510, keys->sopClass);
                    rec.elements[Key(0x0004, 0x1511)] = Text(0x0004, 0x1511, keys->sopInstance);
                    rec.elements[Key(0x0004, 0x1512)] = Text(0x0004, 0x1512, keys->transferSyntax);
                    imageRecords.push_back(std::move(rec));
                    // The pointer is taken before ownership moves into keep on the next line;
                    // afterwards keys is null.
                    if (!seriesSample) seriesSample = keys.get();
                    keep.push_back(std::move(keys));
                }
                // A series without a readable file gets no record, and the same holds for studies
                // and patients further down, so no record is left without an image below it.
                if (!seriesSample) continue;
                // The first sample is handed upwards, so one file can describe its series, its
                // study and its patient.
                if (!studySample) studySample = seriesSample;
                studyRecords.push_back(MakeRecord(2, *seriesSample, kSeriesKeys, std::size(kSeriesKeys)));
                for (Record& rec : imageRecords)
                    studyRecords.push_back(std::move(rec));
            }
            if (!studySample) continue;
            if (!patientSample) patientSample = studySample;
            patientRecords.push_back(MakeRecord(1, *studySample, kStudyKeys, std::size(kStudyKeys)));
            for (Record& rec : studyRecords)
                patientRecords.push_back(std::move(rec));
        }
        if (!patientSample) continue;
        records.push_back(MakeRecord(0, *patientSample, kPatientKeys, std::size(kPatientKeys)));
        for (Record& rec : patientRecords)
            records.push_back(std::move(rec));
    }
    LinkRecords(records);

    // Meta group.
    char instanceUID[65] = {};
    // The zeroed buffer has room for the longest UID DICOM allows, 64 characters, and its
    // terminating NUL.
    CDicom::GenerateUniqueIdentifier(instanceUID, CStringA());
    // The group length (0002,0000) stays out of this map, because its value counts the bytes that
    // follow it.
    std::map<uint32_t, Value> meta;
    meta[Key(0x0002, 0x0001)] = Value{"OB", Bytes{0x00, 0x01}};
    meta[Key(0x0002, 0x0002)] = Text(0x0002, 0x0002, kMediaStorageDirectory);
    meta[Key(0x0002, 0x0003)] = Text(0x0002, 0x0003, instanceUID);
    meta[Key(0x0002, 0x0010)] = Text(0x0002, 0x0010, kExplicitLittle);
    meta[Key(0x0002, 0x0012)] = Text(0x0002, 0x0012, kImplementationClassUID);

    ByteWriter w(ByteOrder::Little);
    // The 128-byte preamble and the four letters put the first element at offset 132.
    w.WriteZeros(128);
    w.WriteBytes("DICM", 4);
    WriteElement(w, Key(0x0002, 0x0000), U32(uint32_t(EncodedSize(meta))));
    for (const auto& [key, v] : meta)
        WriteElement(w, key, v);
    WriteElement(w, Key(0x0004, 0x1130), Text(0x0004, 0x1130, "QUILLMERE "));
    // Taken before the element is written: 4 bytes of tag, 2 of VR and 2 of length lie ahead of
    // the value to be patched.
    const size_t firstRootField = w.Size() + 8;
    WriteElement(w, Key(0x0004, 0x1200), U32(0));
    const size_t lastRootField = w.Size() + 8;
    WriteElement(w, Key(0x0004, 0x1202), U32(0));
    WriteElement(w, Key(0x0004, 0x1212), U16(0));

    // The record sequence.
    w.WriteU16(0x0004);
    // The header is written by hand and the records go straight into w, so that w.Size() gives
    // their true file offsets; a separately encoded value would count from its own start.
    w.WriteU16(0x1220);
    w.WriteBytes("SQ", 2);
    w.WriteU16(0);
    const size_t sequenceLengthField = w.Size();
    w.WriteU32(kUndefined);
    const size_t sequenceStart = w.Size();
    for (Record& rec : records)
    {
        // Offsets in other records point at this item tag, not at the first element behind it.
        rec.start = w.Size();
        w.WriteU16(0xFFFE);
        w.WriteU16(0xE000);
        // The explicit length covers the elements and leaves out the item's own 8-byte header.
        w.WriteU32(useLengths ? uint32_t(EncodedSize(rec.elements)) : kUndefined);
        for (const auto& [key, v] : rec.elements)
        {
            // Positions are noted before the element is written; both values are UL, hence the 8
            // bytes of header.
            if (key == Key(0x0004, 0x1400)) rec.nextField = w.Size() + 8;
            if (key == Key(0x0004, 0x1420)) rec.lowerField = w.Size() + 8;
            WriteElement(w, key, v);
        }
        if (!useLengths)
        {
            w.WriteU16(0xFFFE);
            w.WriteU16(0xE00D);
            w.WriteU32(0);
        }
    }
    // The sequence length counts from behind its own field and includes the item headers. A
    // sequence of known length takes no delimiter.
    if (useLengths)
        w.PatchU32(sequenceLengthField, uint32_t(w.Size() - sequenceStart));
    else
    {
        w.WriteU16(0xFFFE);
        w.WriteU16(0xE0DD);
        w.WriteU32(0);
    }

    // Offsets count from the first byte of the file, preamble included.
    long firstRoot = -1, lastRoot = -1;
    // Needs a second pass, because next and lower point forward to records whose start was unknown
    // when the fields were written. An offset of 0 means that there is no such record.
    for (long i = 0; i < long(records.size()); ++i)
    {
        const Record& rec = records[i];
        w.PatchU32(rec.nextField, rec.next >= 0 ? uint32_t(records[rec.next].start) : 0);
        w.PatchU32(rec.lowerField, rec.lower >= 0 ? uint32_t(records[rec.lower].start) : 0);
        if (rec.level == 0)
        {
            if (firstRoot < 0) firstRoot = i;
            lastRoot = i;
        }
    }
    // Without any patient record, both root offsets stay 0 and the directory is written with an
    // empty sequence.
    w.PatchU32(firstRootField, firstRoot >= 0 ? uint32_t(records[firstRoot].start) : 0);
    w.PatchU32(lastRootField, lastRoot >= 0 ? uint32_t(records[lastRoot].start) : 0);

    const CStringA path = folder + "DICOMDIR";
    const Bytes& bytes = w.Bytes();
    if (password.IsEmpty()) return WriteBinaryFile(path, bytes.data(), (unsigned long)bytes.size());

    // Encrypted in memory, so that the plain directory never reaches the disc.
    CChar utf8 = CStringToUTF8(password);
    if (!utf8.Get()) return false;
    // EncryptFile hands back a buffer that belongs to this function and is released with free
    // below.
    unsigned char* sealed = nullptr;
    unsigned long sealedSize = 0;
    EncryptFile(const_cast<unsigned char*>(bytes.data()), (unsigned long)bytes.size(), utf8.Get(), sealed,
                sealedSize);
    // Wipes the UTF-8 copy of the password as soon as it has been used, ahead of the returns that
    // follow.
    OPENSSL_cleanse(utf8.Get(), std::strlen(utf8.Get()));
    if (!sealed) return false;
    // The result is kept so that the buffer can be freed whether or not the write succeeded.
    const bool ok = WriteBinaryFile(path, sealed, sealedSize);
    std::free(sealed);
    return ok;
}
