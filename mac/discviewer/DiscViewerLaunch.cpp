// The disc viewer's own part of launching: the DICOMDIR that lies beside the application is opened.
#include "AppDelegate.h"

#include "NSBundle.h"
#include "NSApplication.h"
#include "NSFileManager.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"

#include <QDir>
#include <QFileInfo>

NSString AppDelegate::applicationFolder()
{
    const NSString bundle = NSBundle::mainBundle().bundlePath();
    // An installed bundle reaches its resources through a link into the installed tree (a disc carries
    // them in the bundle): no disc lies beside it, and the folder the program starts in stands in.
    if (QFileInfo(bundle + QStringLiteral("/Contents/Resources")).isSymLink())
    {
        const NSString current = QDir::currentPath();
        return current.endsWith(QLatin1Char('/')) ? current : current + QLatin1Char('/');
    }
    NSString folder = bundle.endsWith(QStringLiteral(".app")) ? QFileInfo(bundle).absolutePath() : bundle;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

void AppDelegate::openDiscDICOMDIR()
{
    // A disc or files named on the command line are opened once launching is over; the folder of an
    // installed program holds no disc to look for.
    if (!commandLinePathsGiven.isEmpty()) return;
    // Named by its absolute path: the process's working folder, which the series loaders share, is
    // never changed.
    const NSString dicomdir = applicationFolder() + QStringLiteral("DICOMDIR");
    bool isFolder = false;
    if (!NSFileManager::defaultManager().fileExistsAtPath(dicomdir, &isFolder) || isFolder)
    {
        // The window stays up for File > Open; the warning does not hold it back.
        onMenuWindowViewFrames(nullptr);
        // Where it was looked for, and how to open one anyway.
        NSUtilities::postWarningMessage(
            LoadLocaleText(
                QStringLiteral("The DICOMDIR file could not be found: no file \"%1\" lies beside the "
                               "program. Open a disc's DICOMDIR with File > Open All Series in "
                               "DICOMDIR..., or its images with File > Open File...."))
                .arg(QDir::toNativeSeparators(dicomdir)),
            getMainWindow());
        return;
    }
    // The window is on screen before the disc is read.
    NSApp->sendPendingEvents();
    // The splitting options hold while it is read; a password is asked for again until it opens the
    // protected files, and Cancel opens nothing of the disc, its unprotected series included.
    bool canceled = false;
    CDicomDir* dir = readDICOMDIR(dicomdir, &canceled, false);
    if (canceled) return;
    // A DICOMDIR that does not read opens nothing, without a message.
    if (!dir)
    {
        onMenuWindowViewFrames(nullptr);
        return;
    }
    openAllSeriesInDICOMDIR(dir);
}
