#include "BatchAnonymizing.h"

#include "BatchFrame.h"
#include "CDicomDir.h"
#include "CDicomDirWriteReport.h"
#include "CDicomFile.h"
#include "CFileNames.h"
#include "FileSetPath.h"
#include "FolderCopy.h"
#include "NSAutoNames.h"
#include "UIDRemapper.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>
#include <unordered_map>

namespace fs = std::filesystem;

namespace
{
constexpr int kSwitchAutoNames = 36;
constexpr int kSwitchNewUIDs = 37;

int64_t SizeOf(const CStringA& path)
{
    std::error_code ec;
    const auto size = fs::file_size(fs::path(path.GetString()), ec);
    return ec ? 0 : int64_t(size);
}

CStringA WithSlash(const CStringA& folder)
{
    CStringA path = folder;
    if (path.IsEmpty() || path[path.GetLength() - 1] != '/') path += "/";
    return path;
}

void SetText(CDicomFile& file, unsigned short group, unsigned short element, const CStringA& value)
{
    CDicomTag tag(group, element, value, file.GetCodePageString());
    file.ValidateTag(&tag);
    file.AddTag(&tag);
}
} // namespace

// The trees of the study mode, one per folder in folder order.
struct BatchAnonymizing::Trees
{
    std::vector<std::unique_ptr<CDicomDir>> folders;
};

// The new UIDs of one run (switch 37): one remapper for every folder and file, so that a study or
// series keeps one new UID wherever its files lie.
struct BatchAnonymizing::NewUIDs
{
    UIDRemapper remapper;
    std::unordered_map<std::string, UIDRemapper::Identity> planned;

    void take(const std::vector<UIDRemapper::Planned>& plan)
    {
        for (auto& [path, uids] : UIDRemapper::byPath(plan))
            planned.emplace(path, uids);
    }

    UIDRemapper::Identity of(const CStringA& source, CDicomFile& file)
    {
        const auto it = planned.find(source.GetString());
        if (it != planned.end()) return it->second;
        // A file the plan could not group (its header read only whole) is grouped by its own UIDs, apart
        // from every planned study.
        return remapper.next(CStringA("\x1funplanned\x1f") + file.GetStudyInstanceUID(),
                             file.GetSeriesInstanceUID());
    }
};

BatchAnonymizing::BatchAnonymizing()
    : write([](CDicomFile& file, const CStringA& output)
            { return BatchFrame::writeDicomFile(file, output.GetString()); }),
      m_trees(std::make_unique<Trees>()), m_uids(std::make_unique<NewUIDs>())
{
}

BatchAnonymizing::~BatchAnonymizing() = default;

void BatchAnonymizing::beginRun()
{
    logData.clear();
    m_uids = std::make_unique<NewUIDs>();
}

bool BatchAnonymizing::anonymizeFile(const CStringA& source, const CStringA& output, unsigned int fileNumber,
                                     const CStringA* patientName, const CStringA* patientID)
{
    tagANONYMIZE_LOG_DATA entry;
    entry.strInputPath = source;
    entry.nInputSize = SizeOf(source);

    CDicomFile file;
    if (!file.ReadFileForSerialization(source, true)) return false;
    // New UIDs go in first, so that a template still sets the values it names.
    if (g_uAnonOptions[kSwitchNewUIDs] != 0) UIDRemapper::apply(file, m_uids->of(source, file));
    // A file whose rectangles could not be painted over would still show what they were to hide.
    if (!file.Anonymize(fileNumber, pTemplate, rcRect.data(), bOnlyTemplateFields)) return false;
    if (patientName) SetText(file, 0x0010, 0x0010, *patientName);
    if (patientID) SetText(file, 0x0010, 0x0020, *patientID);
    // The pixel data needs no rebuilding here: the anonymisation rebuilt it from painted frames, and an
    // untouched element is written as it was read, without coding lossy frames a second time.
    if (!write || !write(file, output)) return false;

    entry.strOutputPath = output;
    entry.nOutputSize = SizeOf(output);
    entry.date = now ? now() : CDateTimeValue::GetCurrentDateTime();
    logData.push_back(entry);
    return true;
}

std::vector<CStringA> BatchAnonymizing::scanForFolders(const CStringA& root, bool includeSubdirectories)
{
    std::vector<CStringA> folders{root};
    std::error_code ec;
    fs::recursive_directory_iterator it(fs::path(root.GetString()),
                                        fs::directory_options::skip_permission_denied, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec))
    {
        // A link to a folder could lead anywhere, also out of the chosen folder: it is not worked in.
        std::error_code kind;
        const bool folder = it->is_directory(kind) && !it->is_symlink(kind);
        if (folder) folders.push_back(CStringA(it->path().string().c_str()));
        if (!includeSubdirectories) it.disable_recursion_pending();
    }
    return folders;
}

unsigned long BatchAnonymizing::prepareStudies(const std::vector<CStringA>& folders)
{
    m_trees = std::make_unique<Trees>();
    m_nTotal = 0;
    for (const CStringA& folder : folders)
    {
        auto tree = std::make_unique<CDicomDir>();
        tree->CreateFromPath(folder, false, CStringA(), false);
        for (unsigned long p = 0; p < tree->GetPatientCount(); ++p)
            if (CDicomDirPatient* patient = tree->GetPatient(p))
                for (unsigned long s = 0; s < patient->GetStudyCount(); ++s)
                    if (CDicomDirStudy* study = patient->GetStudy(s))
                        for (unsigned long r = 0; r < study->GetSeriesCount(); ++r)
                            if (CDicomDirSeries* series = study->GetSeries(r))
                                m_nTotal += series->GetFileCount();
        if (g_uAnonOptions[kSwitchNewUIDs] != 0) m_uids->take(m_uids->remapper.planTree(*tree));
        m_trees->folders.push_back(std::move(tree));
    }
    return m_nTotal;
}

void BatchAnonymizing::planFiles(const std::vector<std::string>& paths)
{
    if (g_uAnonOptions[kSwitchNewUIDs] == 0) return;
    std::vector<CStringA> files;
    files.reserve(paths.size());
    for (const std::string& path : paths)
        files.emplace_back(path.c_str());
    m_uids->take(m_uids->remapper.planFiles(files));
}

BatchAnonymizing::StudyResult BatchAnonymizing::anonymizeStudies(const StudyRun& run)
{
    StudyResult result;
    const auto canceled = [&]
    {
        if (!result.canceled && run.isCanceled && run.isCanceled()) result.canceled = true;
        return result.canceled;
    };
    const bool autoNames = g_uAnonOptions[kSwitchAutoNames] != 0;
    NSAutoNames::Store names = NSAutoNames::readStore();
    long nameNumber = NSAutoNames::numberValue(names[1]);
    long idNumber = NSAutoNames::numberValue(names[3]);
    const CStringA namePrefix(names[0].toUtf8().constData());
    const CStringA idPrefix(names[2].toUtf8().constData());

    std::map<std::string, std::pair<CStringA, CStringA>> pairs;
    unsigned long n = 0;
    for (const std::unique_ptr<CDicomDir>& tree : m_trees->folders)
    {
        if (canceled()) break;
        std::vector<CStringA> outputs, sources;
        for (unsigned long p = 0; p < tree->GetPatientCount() && !canceled(); ++p)
        {
            CDicomDirPatient* patient = tree->GetPatient(p);
            if (!patient) continue;
            // A patient met again in a later folder keeps the pair it was given first: one study in two
            // folders must not end up under two patients.
            const std::string key = std::string(patient->GetPatientName().GetString()) + '\n' +
                                    patient->GetPatientID().GetString();
            const auto given = pairs.find(key);
            const bool known = given != pairs.end();
            CStringA name, id;
            if (known)
            {
                name = given->second.first;
                id = given->second.second;
            }
            else if (autoNames)
            {
                name.Format("%s^%06ld", namePrefix.GetString(), nameNumber);
                id.Format("%s%06ld", idPrefix.GetString(), idNumber);
            }
            result.patientName = name;
            result.patientID = id;
            bool patientDone = false;
            for (unsigned long s = 0; s < patient->GetStudyCount() && !canceled(); ++s)
            {
                CDicomDirStudy* study = patient->GetStudy(s);
                if (!study) continue;
                for (unsigned long r = 0; r < study->GetSeriesCount() && !canceled(); ++r)
                {
                    CDicomDirSeries* series = study->GetSeries(r);
                    if (!series) continue;
                    for (unsigned long i = 0; i < series->GetFileCount() && !canceled(); ++i)
                    {
                        ++n;
                        if (run.progress) run.progress(n, m_nTotal);
                        // The tree's own full path of the file: the one its new UIDs were planned under.
                        CStringA source = series->GetPathFileName(i);
                        if (source.IsEmpty()) source = series->GetPath() + series->GetFileName(i);
                        const CStringA output = run.outputFor ? run.outputFor(source) : source;
                        if (output.IsEmpty()) continue;
                        if (!anonymizeFile(source, output, unsigned(n), autoNames ? &name : nullptr,
                                           autoNames ? &id : nullptr))
                            continue;
                        outputs.push_back(output);
                        sources.push_back(source);
                        patientDone = true;
                        ++result.done;
                        if (run.done) run.done(source);
                    }
                }
            }
            // A patient none of whose files was written takes no number.
            if (autoNames && patientDone && !known)
            {
                pairs.emplace(key, std::make_pair(name, id));
                ++nameNumber;
                ++idNumber;
                names[1] = QString::asprintf("%ld", nameNumber);
                names[3] = QString::asprintf("%ld", idNumber);
                NSAutoNames::writeStore(names);
            }
        }
        if (outputs.empty()) continue;
        outputs = renameToFileIDs(tree->GetPath(), sources, outputs);
        if (!writeDicomdir(tree->GetPath(), outputs, &result.nonConformingNames))
            result.failedDicomdirs.push_back(tree->GetPath());
    }
    return result;
}

std::vector<CStringA> BatchAnonymizing::renameToFileIDs(const CStringA& folder, const std::vector<CStringA>& sources,
                                                       const std::vector<CStringA>& outputs)
{
    const CStringA root = WithSlash(folder);
    std::vector<CStringA> renamed = outputs;
    // Per folder the outputs lie in: the renames, and the names given so far.
    std::map<std::string, std::vector<std::pair<CStringA, CStringA>>> moves;
    std::map<std::string, std::vector<size_t>> which;
    std::map<std::string, unsigned long> next;
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        // Only files of the folder's own file set are named by its DICOMDIR.
        if (outputs[i].Find(root.GetString()) != 0) continue;
        // A file anonymised in place keeps the name the user gave it.
        if (i < sources.size() && sources[i] == outputs[i]) continue;
        const fs::path path(outputs[i].GetString());
        const std::string name = path.filename().string();
        if (FileSetPath::IsConformingFileID(CStringA(name.c_str()))) continue;
        const std::string dir = path.parent_path().string();
        // The first number whose name no file of the folder has, nor another output of this run.
        unsigned long& n = next[dir];
        CStringA id;
        std::error_code ec;
        do
            id = FileSetPath::NumberedFileID(++n);
        while (fs::exists(fs::symlink_status(fs::path(dir) / id.GetString(), ec)));
        moves[dir].emplace_back(CStringA(name.c_str()), id);
        which[dir].push_back(i);
    }
    for (auto& [dir, list] : moves)
    {
        FileSetPath::RenameAll(CStringA(dir.c_str()), list);
        for (size_t k = 0; k < list.size(); ++k)
        {
            const fs::path before = fs::path(dir) / list[k].first.GetString();
            const fs::path after = fs::path(dir) / list[k].second.GetString();
            std::error_code ec;
            // A file that kept its name is listed by it (and reported as not conforming).
            if (fs::exists(fs::symlink_status(before, ec)) || !fs::exists(fs::symlink_status(after, ec))) continue;
            const CStringA old = renamed[which[dir][k]];
            renamed[which[dir][k]] = CStringA(after.string().c_str());
            for (tagANONYMIZE_LOG_DATA& entry : logData)
                if (entry.strOutputPath == old) entry.strOutputPath = renamed[which[dir][k]];
        }
    }
    return renamed;
}

bool BatchAnonymizing::writeDicomdir(const CStringA& folder, const std::vector<CStringA>& outputs,
                                     std::vector<CStringA>* nonConformingNames)
{
    const CStringA root = WithSlash(folder);
    std::vector<CStringA> paths = outputs;
    CFileNames names;
    names.CreateFromFiles(root, paths);
    CDicomDir dir;
    dir.CreateFromFileNames(root, names, CStringA());

    const std::string current = std::string(root.GetString()) + "DICOMDIR";
    std::error_code ec;
    if (fs::is_regular_file(fs::path(current), ec) && !CopyFileReplacing(current, current + ".old"))
        return false;
    CDicomDirWriteReport report;
    const bool written = CDicomDir::CreateDICOMDIRFile(dir, true, &report);
    if (written && nonConformingNames)
        nonConformingNames->insert(nonConformingNames->end(), report.m_vNonConformingNames.begin(),
                                   report.m_vNonConformingNames.end());
    return written;
}

std::string BatchAnonymizing::logText(const std::vector<tagANONYMIZE_LOG_DATA>& entries)
{
    std::string text;
    char line[64];
    for (const tagANONYMIZE_LOG_DATA& e : entries)
    {
        text += "Input file: ";
        text += e.strInputPath.GetString();
        snprintf(line, sizeof line, " (%" PRId64 " Bytes)\r\n", e.nInputSize);
        text += line;
        text += "Output file: ";
        text += e.strOutputPath.GetString();
        snprintf(line, sizeof line, " (%" PRId64 " Bytes)\r\n", e.nOutputSize);
        text += line;
        text += "Date of anonymizing: ";
        text += e.date.Format(5, 1).GetString();
        text += "\r\n\r\n";
    }
    return text;
}

bool BatchAnonymizing::saveLogData(const CStringA& folder)
{
    if (logData.empty()) return true;
    const std::string text = logText(logData);
    logData.clear();
    // Made under the umask like every other output, and replacing an older log only once complete.
    return BatchFrame::writeFileReplacing(
        std::string(WithSlash(folder).GetString()) + "logfile.txt",
        [&text](FILE* file) { return std::fwrite(text.data(), 1, text.size(), file) == text.size(); });
}
