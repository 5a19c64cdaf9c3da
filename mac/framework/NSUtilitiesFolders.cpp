// The data and staging folders, temporary files, removable media and DICOMDIR creation of NSUtilities.
#include "NSUtilities.h"

#include "CDicomDir.h"
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "DADisk.h"
#include "NSBundle.h"
#include "NSFileManager.h"
#include "NSOpenPanel.h"
#include "NSUserOptions.h"
#include "NSWaitMessage.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace
{
// Supplies the folders and temporary files the program works in, and handles discs: it stages
// their contents, lists removable volumes, writes a DICOMDIR and prepares the panels for choosing
// one or a folder. Staging folders are numbered ones under Temp in the data folder, while
// temporary DICOM files go to a private folder that is made on first use and shared by the whole
// process under a mutex. Failure comes back as an empty path, and the staging functions also show
// a warning before returning it. Files and folders handed out successfully are left for the caller
// to remove.
NSString DataFolder()
{
    return NSFileManager::pathForDirectory(NSDocumentDirectory) + QStringLiteral("/Kelmo Data");
}

// Copies `source` to `destination`, which must not exist, with what its links lead to: an installed
// disc viewer reaches its library and data through links, and a disc must carry the files themselves.
// A link that leads nowhere, or links nested deeper than any bundle goes, fail the copy.
bool CopyResolvingLinks(const QString& source, const QString& destination, int depth = 0)
{
    const QFileInfo info(source);
    // The depth limit also ends a link that leads back to one of its own parent folders, which
    // would otherwise recurse without end.
    if (!info.exists() || depth > 32) return false;
    // The canonical path is the file behind any link, so its contents are copied. QFile::copy
    // refuses an existing destination.
    if (!info.isDir()) return QFile::copy(info.canonicalFilePath(), destination);
    if (!QDir().mkdir(destination)) return false;
    bool ok = true;
    const QDir dir(info.canonicalFilePath());
    // The System filter also lists links that lead nowhere, so they reach the check above and fail
    // the copy instead of being passed over. The recursive call stands before "&& ok", so the
    // remaining entries are still copied after a failure.
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        ok = CopyResolvingLinks(dir.filePath(name), destination + QLatin1Char('/') + name, depth + 1) && ok;
    return ok;
}

// Success is judged by what stands at the path afterwards: a folder that already existed counts, a
// plain file of that name does not. Missing parents are not created.
bool MakeFolder(const NSString& path)
{
    NSFileManager& fm = NSFileManager::defaultManager();
    fm.createDirectoryAtPath_withIntermediateDirectories(path, false);
    bool isDir = false;
    return fm.fileExistsAtPath(path, &isDir) && isDir;
}

// Temp, then the first free numbered folder in it; an empty string after the one warning.
NSString MakeStagingFolder(const char* prefix, const char* tempMessage, const char* folderMessage)
{
    const NSString temp = DataFolder() + QStringLiteral("/Temp");
    if (!MakeFolder(temp))
    {
        NSUtilities::showWarningMessage(QString::fromLatin1(tempMessage));
        return QString();
    }
    NSFileManager& fm = NSFileManager::defaultManager();
    NSString folder;
    // Takes the lowest free number, gaps included: with CDR0001 and CDR0003 present the result is
    // CDR0002. Four digits are a minimum width, so 9999 is followed by 10000.
    for (long number = 1;; ++number)
    {
        folder =
            QStringLiteral("%1/%2%3").arg(temp, QLatin1String(prefix)).arg(number, 4, 10, QLatin1Char('0'));
        if (!fm.fileExistsAtPath(folder)) break;
    }
    if (!MakeFolder(folder))
    {
        NSUtilities::showWarningMessage(QString::fromLatin1(folderMessage));
        return QString();
    }
    return folder;
}

// The process's own folder for temporary DICOM files: made with mkdtemp, so nobody else can place
// a file or link where ours will be created.
std::mutex g_privateMutex;
// Empty until the first folder is made, then its path with a closing slash, so file names can be
// appended directly. Read and written only under g_privateMutex.
std::string g_privateFolder;

std::string PrivateTempFolder()
{
    std::lock_guard lock(g_privateMutex);
    struct stat st
    {
    };
    // The remembered folder is looked up on each call because temporary folders can be cleared
    // while the process runs; if it has gone, a new one is made.
    if (!g_privateFolder.empty() && lstat(g_privateFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return g_privateFolder;
    // mkdtemp writes the chosen name over the X's, which is why the pattern is a string of our
    // own. The file name is appended without a separator, so the temporary directory must end in a
    // slash.
    std::string pattern = NSTemporaryDirectory().toStdString() + "kelmo.XXXXXX";
    if (!mkdtemp(pattern.data())) return std::string();
    g_privateFolder = pattern + "/";
    return g_privateFolder;
}

unsigned long g_tempCounter = 1;
std::mutex g_counterMutex;
} // namespace

NSString NSUtilities::createTemporaryCDRFolder(int behaviour)
{
    const NSString folder = MakeStagingFolder("CDR", "The temporary CD/DVD folder could not be created!",
                                              "The CD/DVD folder could not be created!");
    if (folder.isEmpty()) return folder;
    if (!MakeFolder(folder + QStringLiteral("/Data")))
    {
        showWarningMessage(QStringLiteral("The CD/DVD data folder could not be created!"));
        return QString();
    }
    const NSString source =
        NSBundle::mainBundle().bundlePath() + QStringLiteral("/Contents/Resources/CDRFiles");
    NSFileManager& fm = NSFileManager::defaultManager();
    bool isDir = false;
    if (!fm.fileExistsAtPath(source, &isDir) || !isDir)
    {
        showWarningMessage(QStringLiteral("The CD/DVD files are not exist!"));
        return QString();
    }
    const QString autorun = QStringLiteral("Autorun.inf");
    bool copied = true;
    for (const QString& name : fm.contentsOfDirectoryAtPath(source))
    {
        // Leaves the name free for the variant copied in below.
        if (behaviour != 2 && name == autorun) continue;
        copied = CopyResolvingLinks(source + QLatin1Char('/') + name, folder + QLatin1Char('/') + name) && copied;
    }
    // The variant is read from the staging folder, not the bundle, so this must follow the loop
    // and needs its copies to have succeeded.
    if (copied && (behaviour == 0 || behaviour == 1))
    {
        const QString variant =
            behaviour == 0 ? QStringLiteral("Autorun - f.inf") : QStringLiteral("Autorun - a.inf");
        copied = fm.copyItemAtPath_toPath(folder + QLatin1Char('/') + variant,
                                          folder + QLatin1Char('/') + autorun);
    }
    // A disc that lacks its viewer or its autorun file must not pass as staged.
    if (!copied)
    {
        showWarningMessage(QStringLiteral("The CD/DVD files could not be copied!"));
        return QString();
    }
    return folder;
}

NSString NSUtilities::createTemporaryZipFolder()
{
    return MakeStagingFolder("Zip", "The temporary Zip folder could not be created!",
                             "The Zip folder could not be created!");
}

// Each call makes a new folder, named by a fresh UUID, in the caches directory; parents are
// created as needed.
NSString NSUtilities::getTemporaryFolder()
{
    const NSString path = NSFileManager::pathForDirectory(NSCachesDirectory) + QLatin1Char('/') +
                          QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    NSString error;
    if (!NSFileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories(path, true,
                                                                                           &error))
        return QString();
    return path;
}

// The parent is made first because MakeFolder creates one level only. The path is returned even if
// a folder could not be made.
NSString NSUtilities::getDictionaryFolder()
{
    MakeFolder(DataFolder());
    const NSString path = DataFolder() + QStringLiteral("/Dictionaries");
    MakeFolder(path);
    return path;
}

NSString NSUtilities::getTemplateFolder()
{
    MakeFolder(DataFolder());
    const NSString path = DataFolder() + QStringLiteral("/Templates");
    MakeFolder(path);
    return path;
}

// Despite the name, this creates a directory and returns its path without a closing slash.
NSString NSUtilities::getTemporaryFileName()
{
    std::string pattern = NSTemporaryDirectory().toStdString() + "temp.XXXXXX";
    if (!mkdtemp(pattern.data())) return QString();
    return QString::fromStdString(pattern);
}

NSString NSUtilities::writeTempFile_fileNumber(CDicomFile* file, NSUInteger number)
{
    if (!file) return QString();
    // Only the characters of a UID reach the name: a received "../x" cannot leave the folder.
    CStringA uid;
    // Element (0008,0016) is the SOP Class UID, which many files share, so it cannot make the name
    // unique; the counter does that. Without the element the UID part stays empty.
    if (CDicomTag* tag = file->GetTag(0x0008, 0x0016)) uid = tag->DataToCString(CStringA("ISO_IR 100"));
    std::string kept;
    for (const char* c = uid.GetString(); c && *c; ++c)
        if ((*c >= '0' && *c <= '9') || *c == '.') kept += *c;
    const std::string folder = PrivateTempFolder();
    if (folder.empty()) return QStringLiteral("");
    unsigned long counter = 0;
    {
        // The lock covers only taking the number, so several threads can write their files at
        // once.
        std::lock_guard lock(g_counterMutex);
        counter = g_tempCounter++;
    }
    char name[512];
    // Counter 1, UID 1.2 and number 7 give "~kelmo-1-1.2-7.tmp". An overlong UID is cut off
    // together with all that follows it; the counter stands in front, so such names still differ.
    std::snprintf(name, sizeof name, "~kelmo-%lu-%s-%lu.tmp", counter, kept.c_str(), number);
    const std::string path = folder + name;
    // O_EXCL fails if anything, even a link, already has the name, and O_CLOEXEC keeps the
    // descriptor from programs started meanwhile.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return QStringLiteral("");
    // Once this succeeds the stream owns the descriptor and fclose closes it; only on failure must
    // it be closed by hand.
    FILE* stream = fdopen(fd, "wb");
    if (!stream)
    {
        ::close(fd);
        ::unlink(path.c_str());
        return QStringLiteral("");
    }
    bool ok = file->WriteFile(stream);
    // fclose comes first so that it runs even after a failed write. Its result counts because
    // buffered data may reach the disk, and fail to, only here.
    ok = std::fclose(stream) == 0 && ok;
    if (!ok)
    {
        // Our own half-written file in our own folder; nothing else is ever removed here.
        ::unlink(path.c_str());
        return QStringLiteral("");
    }
    return QString::fromStdString(path);
}

// Writes under a temporary name and renames at the end, so a reader of the final name never meets
// a half-written file. A second call with the same name replaces the first file.
NSString NSUtilities::writePrivateTempFile_named_bytes(const NSString& name, const unsigned char* bytes,
                                                      size_t size)
{
    // Refuses names that would lead out of the folder, such as "a/b" or "..", and a null
    // character, at which the system calls would cut the path.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return QString();
    const std::string folder = PrivateTempFolder();
    if (folder.empty()) return QString();
    // Made in the same folder as the target because rename cannot cross file systems.
    std::string temporary = folder + ".write.XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return QString();
    bool ok = true;
    // write may take only part of the data, so the loop goes on from what is done; an interrupted
    // call is repeated, and a result of 0 counts as failure. A size of 0 gives an empty file.
    for (size_t done = 0; ok && done < size;)
    {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    ok = ::close(fd) == 0 && ok;
    const std::string path = folder + QFile::encodeName(name).toStdString();
    // The folder is ours alone, so the rename replaces only a file this process wrote.
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        return QString();
    }
    return QString::fromStdString(path);
}

std::vector<QUrl> NSUtilities::getListOfEjectableMedia()
{
    std::vector<QUrl> media;
    for (const QUrl& url : NSFileManager::defaultManager().mountedVolumeURLs())
    {
        const auto disk = DADisk::createFromVolumePath(url.toLocalFile());
        if (!disk) continue;
        const auto description = disk->copyDescription();
        // Either flag is enough; volumes without a disk or a description are left out.
        if (description && (description->mediaEjectable || description->mediaRemovable)) media.push_back(url);
    }
    return media;
}

bool NSUtilities::createDICOMDIRAtPath_inUpperLevel_useSubfolders(const NSString& path, bool upperLevel,
                                                                  bool useSubfolders)
{
    return createDICOMDIRAtPath_inUpperLevel_useSubfolders_showDialog(path, upperLevel, useSubfolders, false);
}

bool NSUtilities::createDICOMDIRAtPath_inUpperLevel_useSubfolders_showDialog(const NSString& path,
                                                                             bool upperLevel,
                                                                             bool useSubfolders,
                                                                             bool showDialog)
{
    const CStringA templatePath = GetUseSeriesTemplate() ? GetSeriesTemplateFile() : CStringA();
    std::unique_ptr<NSWaitMessage> wait;
    if (showDialog)
    {
        wait = std::make_unique<NSWaitMessage>();
        wait->showWindow();
    }
    CDicomDir dir;
    dir.CreateFromPath(CStringA(QFile::encodeName(path).constData()), useSubfolders, templatePath,
                       upperLevel);
    // With no patient found, no DICOMDIR is written and the result is false.
    const bool written = dir.GetPatientCount() > 0 && CDicomDir::CreateDICOMDIRFile(dir, true);
    if (wait) wait->close();
    return written;
}

NSOpenPanel NSUtilities::folderPanel(const NSString& title, bool canCreate, const NSString& prompt)
{
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setAllowsMultipleSelection(false);
    panel.setCanChooseFiles(false);
    panel.setCanChooseDirectories(true);
    panel.setCanCreateDirectories(canCreate);
    panel.setPrompt(prompt);
    panel.setTitle(title);
    return panel;
}

NSOpenPanel NSUtilities::dicomdirPanel()
{
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setAllowsMultipleSelection(false);
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setNameFieldStringValue(QStringLiteral("DICOMDIR"));
    panel.setAllowedFileTypes(QStringList{QString()});
    return panel;
}
