/*
 * Shows message boxes, keeps the last used folder in the user defaults, cuts file names and
 * reports the machine's memory. The modal boxes all end in RunAlert, which adds icon and title and
 * waits for a button; the posted warning bypasses it so that its caller goes on. Both extension
 * removers share one rule, while the test for numeric extensions has its own. Each box reads
 * g_nsApplication when shown, so that name must be set earlier.
 */
#include "NSUtilities.h"

#include "NSAlert.h"
#include "NSBundle.h"
#include "NSUserDefaults.h"
#include "NSUserOptions.h"

#include <QFileInfo>
#include <cstdlib>
#include <unistd.h>

namespace
{
NSModalResponse RunAlert(NSAlert& alert, const char* icon)
{
    alert.setIconPath(
        NSBundle::mainBundle().pathForResource_ofType(QString::fromLatin1(icon), QStringLiteral("png")));
    alert.setWindowTitle(g_nsApplication);
    return alert.runModal();
}

// The extension rule shared by the two removers, on a name without folders or a whole path.
NSString StripExtension(const CStringA& path)
{
    // The last dot counts only behind the last slash: "/a.dir/file" comes back whole.
    const int dot = path.ReverseFind('.');
    const int slash = path.ReverseFind('/');
    const NSString whole = QString::fromUtf8(path.GetString());
    if (dot < 0 || dot < slash) return whole;
    const CStringA extension = path.Right(path.GetLength() - dot - 1);
    if (extension.GetLength() != 3 && extension.GetLength() != 4) return whole;
    // atoi reads leading digits, so "1.2.840" keeps its "840" and "x.3dm" stays whole, while
    // "scan.dcm" and "scan.000" both give 0 and lose their ending.
    if (std::atoi(extension.GetString()) != 0) return whole;
    return QString::fromUtf8(path.Left(dot).GetString());
}

// A message with its one "OK" button, in the style and with the icon given.
NSModalResponse ShowMessage(const NSString& message, NSAlertStyle style, const char* icon)
{
    NSAlert alert;
    alert.addButtonWithTitle(QStringLiteral("OK"));
    alert.setMessageText(message);
    alert.setAlertStyle(style);
    return RunAlert(alert, icon);
}
} // namespace

NSModalResponse NSUtilities::showInformationMessage(const NSString& message)
{
    return ShowMessage(message, NSAlertStyleInformational, "information-icon");
}

NSModalResponse NSUtilities::showWarningMessage(const NSString& message)
{
    return ShowMessage(message, NSAlertStyleWarning, "warning-icon");
}

void NSUtilities::postWarningMessage(const NSString& message, QWidget* owner)
{
    // Set up here and not through RunAlert, since that ends in runModal and would hold up the
    // caller.
    NSAlert alert;
    alert.addButtonWithTitle(QStringLiteral("OK"));
    alert.setMessageText(message);
    alert.setAlertStyle(NSAlertStyleWarning);
    alert.setIconPath(
        NSBundle::mainBundle().pathForResource_ofType(QStringLiteral("warning-icon"), QStringLiteral("png")));
    alert.setWindowTitle(g_nsApplication);
    alert.show(owner);
}

NSModalResponse NSUtilities::showOverwriteMessage(const NSString& informative)
{
    NSAlert alert;
    // The order decides the result codes, counted from 1000 for the first button; moving a title
    // changes what callers get.
    for (const char* title : {"Yes", "Yes To All", "No", "No To All"})
        alert.addButtonWithTitle(QString::fromLatin1(title));
    alert.setMessageText(QStringLiteral("Overwrite the existing file?"));
    alert.setInformativeText(informative);
    alert.setAlertStyle(NSAlertStyleWarning);
    return RunAlert(alert, "question-icon");
}

NSString NSUtilities::getWorkingDirectory()
{
    return NSUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("NSNavLastRootDirectory"));
}

void NSUtilities::setWorkingDirectory(const NSString& folder)
{
    NSUserDefaults& d = NSUserDefaults::standardUserDefaults();
    // Both keys get the same folder, though getWorkingDirectory reads only the root one.
    d.setObject_forKey(folder, QStringLiteral("NSNavLastRootDirectory"));
    d.setObject_forKey(folder, QStringLiteral("NSNavLastCurrentDirectory"));
    d.synchronize();
}

NSString NSUtilities::removeExtension(const CStringA& path)
{
    return StripExtension(path);
}

NSString NSUtilities::removePathAndExtension(const CStringA& path)
{
    // A path that ends with "/" names no file: its name part is empty (GetFilenameFromFullName would
    // hand back the whole path).
    const int slash = path.ReverseFind('/');
    // "/data/IM1.dcm" is cut to "IM1.dcm", then to "IM1".
    return StripExtension(slash < 0 ? path : path.Mid(slash + 1));
}

bool NSUtilities::hasArithmeticExtension(const NSString& path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return true;
    // Any length passes, even none: "IM." and "IM.12345" give true, "IM.3d" false.
    for (qsizetype i = dot + 1; i < name.size(); ++i)
        if (name[i] < QLatin1Char('0') || name[i] > QLatin1Char('9')) return false;
    return true;
}

double NSUtilities::getAvailableMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 on failure; the result is then 0.
    if (pages <= 0 || pageSize <= 0) return 0;
    // Multiplied as doubles to avoid integer overflow: 4194304 pages of 4096 bytes give 16384.
    return double(pages) * double(pageSize) / 1024.0 / 1024.0;
}
