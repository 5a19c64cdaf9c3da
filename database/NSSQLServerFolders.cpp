// The folder tree of stored files: patient, study and series folders under the image folder.
#include "NSSQLServer.h"

#include "CDicomDirPatient.h"
#include "CDicomDirSeries.h"
#include "CDicomDirStudy.h"
#include "CDicomFile.h"
#include "DatabaseNetLink.h"
#include "IDicomSeriesFiles.h"
#include "NSDicomString.h"
#include "SQLStatement.h"

#include <openssl/evp.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace
{
// Longest patient folder stem in bytes, so that the stem with its counter stays well inside the 255
// bytes a file name may have, whatever the name decodes to.
constexpr int kMaxStemBytes = 200;
constexpr int kMaxPatientFolders = 1000000;

bool IsDirectory(const CStringA& path)
{
    struct stat st;
    // lstat: a symbolic link planted in the tree must not lead the files elsewhere.
    return lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const CStringA& path)
{
    struct stat st;
    return lstat(path, &st) == 0;
}

CStringA Decode(const CStringA& bytes, const CStringA& charset, const char* vr)
{
    return NSDicomString::getString_ofCodepage(bytes, charset, vr);
}

// Cuts UTF-8 text to at most max bytes without splitting a character.
CStringA CutUtf8(const CStringA& text, int max)
{
    if (text.GetLength() <= max) return text;
    int end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    CStringA cut = text.Left(end);
    cut.TrimRight();
    return cut;
}

CStringA JoinPath(const CStringA& folder, const CStringA& name)
{
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == '/') return folder + name;
    return folder + "/" + name;
}

CStringA FormatPath(const char* format, const CStringA& path)
{
    CStringA text;
    text.Format(format, path.GetString());
    return text;
}
} // namespace

// ---------------------------------------------------------------- names

CStringA NSSQLServer::GetValidString(const CStringA& text)
{
    CStringA out(text);
    for (char c : {'^', '\\', '/', ':', '<', '>', '*', '"', '\'', '?', '|'})
        out.Replace(c, ' ');
    out.Trim();
    return out;
}

CStringA NSSQLServer::GetValidString(const CStringA* text)
{
    if (!text) return CStringA();
    CStringA out(*text);
    for (char c : {'^', '/', ':', '<', '>', '*', '"', '?', '|'})
        out.Replace(c, ' ');
    // Blanks and tabs only, not line ends; a text of blanks alone becomes empty.
    const char* bytes = out.GetString();
    int first = 0, last = out.GetLength();
    while (first < last && (bytes[first] == ' ' || bytes[first] == '\t'))
        ++first;
    while (last > first && (bytes[last - 1] == ' ' || bytes[last - 1] == '\t'))
        --last;
    return out.Mid(first, last - first);
}

CStringA NSSQLServer::GetSafeUIDName(const CStringA& uid)
{
    const int length = uid.GetLength();
    bool plain = length > 0 && length <= 64;
    for (int i = 0; plain && i < length; ++i)
    {
        const char c = uid[i];
        if (c == '.')
            plain = i > 0 && i + 1 < length && uid[i + 1] != '.';
        else
            plain = c >= '0' && c <= '9';
    }
    if (plain) return uid;
    // A letter first: no UID can be named like this, so a derived name never meets a real one.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(uid.GetString(), size_t(length), digest, &size, EVP_sha256(), nullptr);
    static const char hex[] = "0123456789abcdef";
    CStringA name("X");
    for (unsigned int i = 0; i < 20 && i < size; ++i)
    {
        name += hex[digest[i] >> 4];
        name += hex[digest[i] & 15];
    }
    return name;
}

CStringA NSSQLServer::GetImageRoot()
{
    return NSDicomString::addPathSymbol(DNL_GetImageFolder());
}

namespace
{
// An ID as the data set has it: decoded, without the blanks around it, which carry no meaning.
CStringA IDAsSent(const CStringA& bytes, const CStringA& charset)
{
    CStringA id = Decode(bytes, charset, "LO");
    id.Trim();
    return id;
}
} // namespace

void NSSQLServer::GetPatientIdentity(CDicomFile* file, CStringA& name, CStringA& patientID,
                                     CStringA& idAsSent)
{
    GetPatientIdentity(file, name, patientID);
    idAsSent = file ? IDAsSent(file->GetPatientID(), file->GetCodePageString()) : CStringA();
}

void NSSQLServer::GetPatientIdentity(CDicomFile* file, CStringA& name, CStringA& patientID)
{
    name.Empty();
    patientID.Empty();
    if (!file) return;
    const CStringA charset = file->GetCodePageString();
    const CStringA decodedName = Decode(file->GetPatientName(), charset, "PN");
    const CStringA decodedID = Decode(file->GetPatientID(), charset, "LO");
    name = GetValidString(&decodedName);
    patientID = GetValidString(&decodedID);
    if (name.IsEmpty()) name = "Anonymous";
    if (patientID.IsEmpty()) patientID = "SN000001";
}

// ---------------------------------------------------------------- patient folders

int NSSQLServer::LookUpPatient(const CStringA& name, const CStringA& patientID, const CStringA& idAsSent,
                               long long& key, CStringA& folder)
{
    key = 0;
    folder.Empty();
    if (!m_bConnected) return SQLITE_MISUSE;
    auto run = [&](const char* sql, bool withIDAsSent)
    {
        SQLStatement find(m_pDB, sql);
        if (!find.IsPrepared()) return SQLITE_ERROR;
        find.Bind(1, name);
        find.Bind(2, patientID);
        if (withIDAsSent) find.Bind(3, idAsSent);
        const int rc = find.Step();
        if (rc != SQLITE_ROW) return rc;
        key = find.Integer(0);
        folder = find.Text(1);
        return rc;
    };
    // The row that has this ID as sent comes first, then one filed before IDs as sent were kept.
    const int rc = run("SELECT P.PATIENT_PRKEY, P.PATIENT_PATH FROM PATIENT P "
                       "LEFT JOIN PATIENT_ID_AS_SENT S ON S.PATIENT_PRKEY = P.PATIENT_PRKEY "
                       "WHERE P.PATIENT_NAME = ?1 AND P.PATIENT_ID = ?2 "
                       "AND (S.PATIENT_ID = ?3 OR S.PATIENT_ID IS NULL) "
                       "ORDER BY S.PATIENT_ID IS NULL, P.PATIENT_PRKEY LIMIT 1",
                       true);
    if (rc != SQLITE_ERROR) return rc;
    // A database whose table of IDs as sent could not be made knows its patients by the cleaned ID.
    return run("SELECT PATIENT_PRKEY, PATIENT_PATH FROM PATIENT WHERE PATIENT_NAME = ?1 AND PATIENT_ID = ?2 "
               "ORDER BY PATIENT_PRKEY LIMIT 1",
               false);
}

bool NSSQLServer::FindPatientRow(const CStringA& name, const CStringA& patientID, const CStringA& idAsSent,
                                 long long& key, CStringA& folder)
{
    return LookUpPatient(name, patientID, idAsSent, key, folder) == SQLITE_ROW;
}

// A folder is reused only through the PATIENT row that owns it, and only while it is a folder right
// under the root; any other patient gets a folder of its own, so removing one patient's folder never
// takes another's files.
bool NSSQLServer::MakePatientFolder(const CStringA& stem, const CStringA& rowName, const CStringA& rowID,
                                    const CStringA& idAsSent, bool reuseOwned, CStringA& path,
                                    CStringA& error)
{
    const CStringA root = GetImageRoot();
    long long key = 0;
    CStringA owned;
    if (reuseOwned && FindPatientRow(rowName, rowID, idAsSent, key, owned))
    {
        const CStringA leaf = owned.Mid(root.GetLength());
        if (owned.GetLength() > root.GetLength() && owned.Left(root.GetLength()) == root &&
            leaf.Find('/') < 0 && leaf != "." && leaf != ".." && IsDirectory(owned))
        {
            path = owned;
            return true;
        }
    }
    // mkdir itself tells whether a candidate was free, so two makers never take the same folder.
    for (int counter = 1; counter <= kMaxPatientFolders; ++counter)
    {
        CStringA suffix;
        suffix.Format(" (%04d)", counter);
        path = root + stem + suffix;
        if (_tmkdir(path) == 0) return true;
        if (errno != EEXIST) break;
    }
    error = FormatPath("The patient folder (%s) could not be created!", path);
    return false;
}

bool NSSQLServer::CreatePatientDBFolder(CDicomFile* file, CStringA& path, CStringA& error)
{
    if (!file) return false;
    CStringA rowName, rowID, idAsSent;
    GetPatientIdentity(file, rowName, rowID, idAsSent);
    const CStringA charset = file->GetCodePageString();
    const CStringA decodedName = Decode(file->GetPatientName(), charset, "PN");
    const CStringA name = GetValidString(&decodedName);
    const CStringA stem = name.IsEmpty() ? CStringA("Anonymous Patient") : CutUtf8(name, kMaxStemBytes);

    long long key = 0;
    CStringA owned;
    const bool known = FindPatientRow(rowName, rowID, idAsSent, key, owned);
    if (!MakePatientFolder(stem, rowName, rowID, idAsSent, true, path, error)) return false;
    if (known && path == owned) return true;
    // A new folder: the row (new, or the owner's row whose folder was gone) now names it.
    if (CreatePatientDBRecord(file, path, key)) return true;
    rmdir(path);
    error = "The patient record could not be created!";
    return false;
}

bool NSSQLServer::CreatePatientDBFolder(CDicomDirPatient* patient, bool /*newFolder*/, CStringA& path,
                                        CStringA& error)
{
    if (!patient) return false;
    const CStringA charset = patient->GetChracterSet();
    const CStringA decodedName = Decode(patient->GetPatientName(), charset, "PN");
    const CStringA decodedID = Decode(patient->GetPatientID(), charset, "LO");
    const CStringA name = GetValidString(&decodedName);
    CStringA rowID = GetValidString(&decodedID);
    const CStringA rowName = name.IsEmpty() ? CStringA("Anonymous") : name;
    if (rowID.IsEmpty()) rowID = "SN000001";
    const CStringA stem = name.IsEmpty() ? CStringA("Anonymous Patient") : CutUtf8(name, kMaxStemBytes);
    return MakePatientFolder(stem, rowName, rowID, IDAsSent(patient->GetPatientID(), charset), true, path,
                             error);
}

bool NSSQLServer::CreatePatientDBFolder(IDicomSeriesFiles* series, CStringA& path, CStringA& error)
{
    CDicomFile* first = series ? series->GetDicomFile(0) : nullptr;
    return first && CreatePatientDBFolder(first, path, error);
}

// ---------------------------------------------------------------- study and series folders

bool NSSQLServer::MakeChildFolder(const CStringA& parent, const CStringA& uid, const char* missingText,
                                  const char* failedFormat, CStringA& path, CStringA& error)
{
    CStringA trimmed(uid);
    trimmed.Trim();
    if (trimmed.IsEmpty())
    {
        error = missingText;
        return false;
    }
    path = JoinPath(parent, GetSafeUIDName(trimmed));
    // Only a folder will do: a file in its place would only make the writes into it fail later.
    if (!Exists(path)) _tmkdir(path);
    if (IsDirectory(path)) return true;
    error = FormatPath(failedFormat, path);
    return false;
}

bool NSSQLServer::CreateStudyDBFolder(CDicomFile* file, const CStringA& patientFolder, CStringA& path,
                                      CStringA& error)
{
    if (!file) return false;
    return MakeChildFolder(patientFolder, file->GetStudyInstanceUID(),
                           "The files do not contain Study Instance UID!",
                           "The studies folder (%s) could not be created!", path, error);
}

bool NSSQLServer::CreateStudyDBFolder(CDicomDirStudy* study, const CStringA& patientFolder, CStringA& path,
                                      CStringA& error)
{
    if (!study) return false;
    return MakeChildFolder(patientFolder, study->GetStudyInstanceUID(),
                           "The files do not contain Study Instance UID!",
                           "The studies folder (%s) could not be created!", path, error);
}

bool NSSQLServer::CreateStudyDBFolder(IDicomSeriesFiles* series, const CStringA& patientFolder,
                                      CStringA& path, CStringA& error)
{
    CDicomFile* first = series ? series->GetDicomFile(0) : nullptr;
    return first && CreateStudyDBFolder(first, patientFolder, path, error);
}

bool NSSQLServer::CreateSeriesDBFolder(CDicomFile* file, const CStringA& studyFolder, CStringA& path,
                                       CStringA& error)
{
    if (!file) return false;
    return MakeChildFolder(studyFolder, file->GetSeriesInstanceUID(),
                           "The files do not contain Series Instance UID!",
                           "The series folder (%s) could not be created!", path, error);
}

bool NSSQLServer::CreateSeriesDBFolder(CDicomDirSeries* series, const CStringA& studyFolder, CStringA& path,
                                       CStringA& error)
{
    if (!series) return false;
    return MakeChildFolder(studyFolder, series->GetSeriesInstanceUID(),
                           "The files do not contain Series Instance UID!",
                           "The series folder (%s) could not be created!", path, error);
}

bool NSSQLServer::CreateSeriesDBFolder(IDicomSeriesFiles* series, const CStringA& studyFolder, CStringA& path,
                                       CStringA& error)
{
    CDicomFile* first = series ? series->GetDicomFile(0) : nullptr;
    return first && CreateSeriesDBFolder(first, studyFolder, path, error);
}
