/*
 * Loads header templates and merges their permitted elements into objects that the batch
 * conversions build, and serves the windows' template panel and buttons. The template functions
 * keep no state between calls, whereas the run record does. A caller asks the record before
 * writing a path and reports the path once written, because an existing file it was not told of
 * counts as foreign.
 */
#include "HeaderTemplate.h"

#include "CDicomFile.h"
#include "CDicomTag.h"
#include "NSActionTarget.h"
#include "NSApplication.h"
#include "NSOpenPanel.h"
#include "NSUtilities.h"
#include "NSWindow.h"

#include <QFile>
#include <QWidget>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <vector>

std::unique_ptr<CDicomFile> HeaderTemplate::read(const NSString& path)
{
    if (path.isEmpty()) return nullptr;
    auto file = std::make_unique<CDicomFile>();
    // A failed read frees the partly filled object here, so callers only have to test for null.
    if (!file->ReadTemplate(CStringA(QFile::encodeName(path).constData()))) return nullptr;
    return file;
}

NSString HeaderTemplate::choosePath()
{
    const NSString workingDirectory = NSUtilities::getWorkingDirectory();
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setAllowsMultipleSelection(false);
    panel.setAllowedFileTypes({QStringLiteral("kdt")});
    panel.setDirectoryURL(QUrl::fromLocalFile(NSUtilities::getTemplateFolder()));
    const NSModalResponse answer = panel.runModal();
    // Restored before the answer is examined, so Cancel and OK both leave the working folder as it
    // was.
    NSUtilities::setWorkingDirectory(workingDirectory);
    if (answer != NSModalResponseOK || panel.URLs().empty()) return {};
    return panel.URLs().front().toLocalFile();
}

// Without a window the action is still sent; without a delegate that takes actions, the window is
// just hidden and shown again.
void HeaderTemplate::runTemplateCommand(QWidget* window, const NSString& action, bool orderBack)
{
    if (window && orderBack) window->lower();
    if (window) NSWindow::orderOut(window);
    if (auto* target = dynamic_cast<NSActionTarget*>(NSApp->delegate())) target->performAction(action, nullptr);
    if (window) NSWindow::makeKeyAndOrderFront(window);
}

void HeaderTemplate::apply(CDicomFile& object, CDicomFile& tmpl, std::initializer_list<Tag> leftOut)
{
    // A copy of the list: adding a character set to the object may re-encode, never the template.
    const std::vector<CDicomTag*> elements(tmpl.begin(), tmpl.end());
    for (CDicomTag* e : elements)
    {
        if (!e || !CDicomFile::TemplateMayReplace(e)) continue;
        const Tag tag{e->GetGroup(), e->GetElement()};
        if (tag == Tag{0x0008, 0x0016} || tag == Tag{0x0008, 0x0018}) continue;
        if (std::find(leftOut.begin(), leftOut.end(), tag) != leftOut.end()) continue;
        object.AddTag(e);
    }
}

int HeaderTemplate::rows(const CDicomFile& tmpl)
{
    // A negative count becomes 0, so callers can test for a usable size with "> 0".
    return std::max(tmpl.m_nRows, 0);
}

int HeaderTemplate::columns(const CDicomFile& tmpl)
{
    return std::max(tmpl.m_nColumns, 0);
}

bool HeaderTemplate::wantsGrey(const CDicomFile& tmpl)
{
    return tmpl.IsMonochrome();
}

bool RunOutputs::mayWrite(const std::string& path) const
{
    struct stat st
    {
    };
    // lstat looks at a link itself, so even a dangling link counts as present. Failures other than
    // ENOENT, such as a folder that may not be searched, refuse the path.
    return ::lstat(path.c_str(), &st) != 0 ? errno == ENOENT : hasWritten(path);
}
