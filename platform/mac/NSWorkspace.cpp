#include "NSWorkspace.h"

#include "DesktopOpener.h"

#include <QFileInfo>
#include <QStringList>

namespace
{
std::function<bool(const QUrl&)> g_hook;
} // namespace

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
