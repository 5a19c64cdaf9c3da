// The Batch menu: each action runs its batch or search window modally until the window closes.
#include "AppDelegate.h"

#include "NSApplication.h"
#include "NSBatchAnonymize.h"
#include "NSBatchConvertDICOM3ToNEMA2.h"
#include "NSBatchConvertDICOMToImage.h"
#include "NSBatchConvertDICOMToVideo.h"
#include "NSBatchConvertImagesToDICOM.h"
#include "NSBatchConvertNEMA2ToDICOM3.h"
#include "NSBatchConvertToCompressedDICOM.h"
#include "NSBatchConvertToUncompressedDICOM.h"
#include "NSBatchConvertVideoToDICOM.h"
#include "NSBatchExportDICOMFramesAsFiles.h"
#include "NSBatchExportDICOMHeaders.h"
#include "NSBatchModifyDICOMFiles.h"
#include "NSBatchModifyTagValue.h"
#include "NSBatchModifyUIDs.h"
#include "NSSearchForFiles.h"
#include "NSSearchForTags.h"

#include <QWidget>

namespace
{
// Every batch window opens the same way: a controller loaded from the nib of its class's name, run
// modally until its window closes (which stops the run), then released.
template <class Window> void RunBatchWindow(const char* className)
{
    // The string must name the same class as the template argument, since it picks the nib while
    // the template picks the controller. The compiler does not check that the two agree. The
    // controller is a local, so it lives through the modal run below and is destroyed on return.
    Window controller{QString::fromLatin1(className)};
    // Without a window no modal run starts, and the menu action simply ends.
    if (QWidget* window = controller.window()) NSApp->runModalForWindow(window);
}
} // namespace

// Like the other actions here, it ignores its sender and returns only after the window has closed.
void AppDelegate::onMenuFileBatchConvertCompressedToUncompressedDICOM(NSObject*)
{
    RunBatchWindow<NSBatchConvertToUncompressedDICOM>("NSBatchConvertToUncompressedDICOM");
}

void AppDelegate::onMenuFileBatchConvertUncompressedToCompressedDICOM(NSObject*)
{
    RunBatchWindow<NSBatchConvertToCompressedDICOM>("NSBatchConvertToCompressedDICOM");
}

void AppDelegate::onMenuFileBatchConvertNEMA2ToDICOM3(NSObject*)
{
    RunBatchWindow<NSBatchConvertNEMA2ToDICOM3>("NSBatchConvertNEMA2ToDICOM3");
}

void AppDelegate::onMenuFileBatchConvertDICOM3ToNEMA2(NSObject*)
{
    RunBatchWindow<NSBatchConvertDICOM3ToNEMA2>("NSBatchConvertDICOM3ToNEMA2");
}

void AppDelegate::onMenuFileBatchConvertDICOMToImageFormat(NSObject*)
{
    RunBatchWindow<NSBatchConvertDICOMToImage>("NSBatchConvertDICOMToImage");
}

void AppDelegate::onMenuFileBatchExportDICOMHeaders(NSObject*)
{
    RunBatchWindow<NSBatchExportDICOMHeaders>("NSBatchExportDICOMHeaders");
}

void AppDelegate::onMenuFileBatchExportDICOMFramesAsDICOMFiles(NSObject*)
{
    RunBatchWindow<NSBatchExportDICOMFramesAsFiles>("NSBatchExportDICOMFramesAsFiles");
}

void AppDelegate::onMenuFileBatchAnonymize(NSObject*)
{
    RunBatchWindow<NSBatchAnonymize>("NSBatchAnonymize");
}

void AppDelegate::onMenuFileBatchModifyUIDs(NSObject*)
{
    RunBatchWindow<NSBatchModifyUIDs>("NSBatchModifyUIDs");
}

// The menu speaks of a tag, while the window class is the one for tag values.
// NSBatchModifyDICOMFiles is a separate window with its own action.
void AppDelegate::onMenuFileBatchModifyDICOMTag(NSObject*)
{
    RunBatchWindow<NSBatchModifyTagValue>("NSBatchModifyTagValue");
}

// The search windows hand the files they found to the viewer: each one opened as a series of its own,
// then the views told once.
template <class Window> static void RunSearchWindow(AppDelegate& app, const char* className)
{
    Window controller{QString::fromLatin1(className)};
    // The opener is set before the modal run so that it is in place as soon as the user can act in
    // the window. It captures the delegate by reference and nothing local to this function, so it
    // does not depend on className or the controller.
    controller.setFileOpener(
        [&app](const QStringList& paths)
        {
            // The result of openFile is not looked at, so the loop goes on to the next path
            // whatever it reports. Ten paths mean ten openFile calls and a single onSeriesChanged.
            // An empty list still causes that one call.
            for (const QString& path : paths)
                app.openFile(path);
            app.onSeriesChanged(true);
        });
    if (QWidget* window = controller.window()) NSApp->runModalForWindow(window);
}

// The delegate is passed along because RunSearchWindow is a free function, so openFile and
// onSeriesChanged must stay reachable from outside the class.
void AppDelegate::onMenuFileSearchFolderForFiles(NSObject*)
{
    RunSearchWindow<NSSearchForFiles>(*this, "NSSearchForFiles");
}

void AppDelegate::onMenuFileSearchFolderForTags(NSObject*)
{
    RunSearchWindow<NSSearchForTags>(*this, "NSSearchForTags");
}

void AppDelegate::onMenuFileBatchModifyDICOMFiles(NSObject*)
{
    RunBatchWindow<NSBatchModifyDICOMFiles>("NSBatchModifyDICOMFiles");
}

void AppDelegate::onMenuFileBatchConvertImagesToDICOM(NSObject*)
{
    RunBatchWindow<NSBatchConvertImagesToDICOM>("NSBatchConvertImagesToDICOM");
}

// Movie in the action's name corresponds to Video in the window class, here and in the reverse
// conversion.
void AppDelegate::onMenuFileBatchConvertDICOMToMovie(NSObject*)
{
    RunBatchWindow<NSBatchConvertDICOMToVideo>("NSBatchConvertDICOMToVideo");
}

void AppDelegate::onMenuFileBatchConvertMoviesToDICOM(NSObject*)
{
    RunBatchWindow<NSBatchConvertVideoToDICOM>("NSBatchConvertVideoToDICOM");
}
