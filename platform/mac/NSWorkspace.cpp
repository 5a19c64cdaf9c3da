#include "NSWorkspace.h"

#include "DesktopOpener.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace
{
std::function<bool(const QUrl&)> g_hook;
std::function<bool(const NSString&)> g_typeHook;
} // namespace

void NSWorkspace::setApplicationForTypeHook(std::function<bool(const NSString&)> hook)
{
    g_typeHook = std::move(hook);
}

bool NSWorkspace::hasApplicationForFile(const NSString& path)
{
    const NSString type = QMimeDatabase().mimeTypeForFile(path).name();
    if (g_typeHook) return g_typeHook(type);
    // The desktop's own table of default applications; without its tool nothing can be said to open it.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty()) return false;
    QProcess query;
    query.start(tool, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForFinished(10000))
    {
        query.kill();
        query.waitForFinished();
        // A desktop too slow to answer is given the benefit of the doubt.
        return true;
    }
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
           !query.readAllStandardOutput().trimmed().isEmpty();
}

NSWorkspace& NSWorkspace::sharedWorkspace()
{
    static NSWorkspace workspace;
    return workspace;
}

void NSWorkspace::setOpenHook(std::function<bool(const QUrl&)> hook)
{
    g_hook = std::move(hook);
}

bool NSWorkspace::openURL(const QUrl& url)
{
    if (url.isEmpty() || !url.isValid()) return false;
    if (g_hook) return g_hook(url);
    // The opener's answer counts, not only its start: one that finds no program for the file (no PDF
    // viewer, no browser) says so, and the caller shows what it has in place of it.
    return DesktopOpener::run(url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)) ==
           DesktopOpener::kOpened;
}

bool NSWorkspace::openFile(const NSString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) return false;
    return openURL(QUrl::fromLocalFile(path));
}

bool NSWorkspace::activateFileViewerSelectingURLs(const std::vector<QUrl>& urls)
{
    // The desktop's file managers have no common way to select a file, so the folder is opened.
    QStringList folders;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
        {
            const QString folder = QFileInfo(url.toLocalFile()).absolutePath();
            if (!folders.contains(folder)) folders << folder;
        }
    bool shown = !folders.isEmpty();
    for (const QString& folder : folders)
        shown = openURL(QUrl::fromLocalFile(folder)) && shown;
    return shown;
}
