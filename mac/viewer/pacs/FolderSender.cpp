#include "FolderSender.h"

#include "CDicomDir.h"
#include "CDicomDirPatient.h"
#include "CDicomDirSeries.h"
#include "CDicomDirStudy.h"
#include "DicomNetLib.h"
#include "ModalWaitSession.h"
#include "NSAlert.h"
#include "NSApplication.h"
#include "NSOpenPanel.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "NSWaitCancel.h"

#include <QFileInfo>
#include <chrono>
#include <dirent.h>
#include <thread>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace
{
NSString LastComponent(const std::string& folder)
{
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    return QString::fromUtf8(trimmed.substr(trimmed.find_last_of('/') + 1).c_str());
}

bool IsFolder(const std::string& path, unsigned char type)
{
    if (type == DT_DIR) return true;
    if (type != DT_UNKNOWN) return false;
    // Without a type from the listing, lstat tells; a link is never followed, so no walk loops.
    struct stat st
    {
    };
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

size_t WaitingJobs()
{
    std::vector<MCNetJob> jobs;
    DNL_GetAllNetJobs(jobs);
    return jobs.size();
}
} // namespace

void SendFolderToCStore(const _SERVERLIST& node, const std::string& folder, NSWaitCancel& report,
                        unsigned int& count)
{
    if (report.isCanceled()) return;
    if (!DNL_RequestCEcho(CStringA(node.m_szAETitle), CStringA(node.m_szHost), node.m_nPort,
                          node.m_bTLS != 0))
    {
        report.setCancel();
        return;
    }
    ++count;
    report.setMessageString(
        LoadLocaleText(QStringLiteral("Scanning Folder (%1) /%2")).arg(count).arg(LastComponent(folder)));
    std::vector<CStringA> files;
    if (std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir); dir)
        while (const dirent* entry = readdir(dir.get()))
        {
            if (report.isCanceled()) break;
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            const std::string path = folder + name;
            if (IsFolder(path, entry->d_type))
                SendFolderToCStore(node, path + "/", report, count);
            else
                files.push_back(CStringA(path.c_str()));
        }
    report.setMessageString(
        LoadLocaleText(QStringLiteral("Sending Folder (%1) /%2")).arg(count).arg(LastComponent(folder)));
    CDicomDir tree;
    tree.CreateFromFileNames(files);
    for (unsigned long p = 0; p < tree.GetPatientCount() && !report.isCanceled(); ++p)
    {
        const CDicomDirPatient* patient = tree.GetPatient(p);
        for (unsigned long s = 0; patient && s < patient->GetStudyCount() && !report.isCanceled(); ++s)
        {
            const CDicomDirStudy* study = patient->GetStudy(s);
            for (unsigned long r = 0; study && r < study->GetSeriesCount() && !report.isCanceled(); ++r)
            {
                const CDicomDirSeries* series = study->GetSeries(r);
                if (!series) continue;
                // Keeps the queue short: the walk waits while two jobs are still waiting to start.
                while (WaitingJobs() >= 2 && !report.isCanceled())
                {
                    NSApp->sendPendingEvents();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                auto job = std::make_unique<MCNetJob>();
                job->m_nKind = MCNetJob::kStore;
                job->m_strPeerAETitle = node.m_szAETitle;
                job->m_strHost = node.m_szHost;
                job->m_nPort = node.m_nPort;
                job->m_bTLS = node.m_bTLS != 0;
                for (unsigned long i = 0; i < series->GetFileCount() && !report.isCanceled(); ++i)
                {
                    MCNetFile file;
                    file.m_strFilePath = series->GetPath() + series->GetFileName(i);
                    job->m_vFiles.push_back(file);
                }
                if (!job->m_vFiles.empty()) DNL_AddNetJob(job.release());
            }
        }
    }
}

void RunSendFolderCommand(const _SERVERLIST& node, QUrl& pathURL, QWidget* sheetWindow)
{
    if (!DNL_RequestCEcho(CStringA(node.m_szAETitle), CStringA(node.m_szHost), node.m_nPort,
                          node.m_bTLS != 0))
    {
        NSAlert alert;
        alert.setMessageText(QStringLiteral("Failed C-ECHO request"));
        alert.setInformativeText(LoadLocaleText(QStringLiteral("The server %1 is not accessible"))
                                     .arg(QString::fromLocal8Bit(node.m_szAETitle)));
        alert.beginSheetModalForWindow_completionHandler(sheetWindow, nullptr);
        return;
    }
    NSOpenPanel panel = NSUtilities::folderPanel(QStringLiteral("Select Folder"));
    if (pathURL.isValid()) panel.setDirectoryURL(pathURL);
    if (panel.runModal() != NSModalResponseOK || panel.URL().toLocalFile().isEmpty()) return;
    pathURL = panel.URL();
    std::string folder = pathURL.toLocalFile().toStdString();
    if (folder.empty() || folder.back() != '/') folder += '/';
    NSWaitCancel wait;
    wait.setMessageString(QStringLiteral("Scanning directories"));
    ModalWaitSession session(wait);
    unsigned int count = 0;
    SendFolderToCStore(node, folder, wait, count);
}
