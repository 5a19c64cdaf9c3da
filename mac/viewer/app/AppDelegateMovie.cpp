// The Movie menu: cine playback of the active series with a repeating timer, in one of five modes,
// and the frame time that sets its speed.
#include "AppDelegate.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomHeader.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSApplication.h"
#include "NSMenu.h"
#include "NSTimer.h"
#include "NSTool.h"
#include "NSToolbar.h"
#include "ViewerMovieOptions.h"

#include <charconv>

namespace
{
CDicomSeries* ActiveSeriesOf(DICOMDocument* doc)
{
    DICOMSeries* wrapper = doc ? doc->getSeries() : nullptr;
    return wrapper ? wrapper->getDICOMSeries() : nullptr;
}

// The frame time of the series' current file in milliseconds; 0 without a file.
double FileFrameTime(CDicomSeries* series)
{
    CDicomFile* file = series ? series->GetDicomFile() : nullptr;
    return file ? file->m_dFrameTime : 0;
}

constexpr int kModes = 5;
constexpr NSInteger kStopTag = 7080;

NSMenuItem* ItemWithTag(NSMenu* menu, NSInteger tag)
{
    for (NSInteger i = 0; menu && i < menu->numberOfItems(); ++i)
    {
        NSMenuItem* item = menu->itemAtIndex(i);
        if (!item) continue;
        if (item->tag() == tag) return item;
        if (NSMenuItem* found = ItemWithTag(item->submenu(), tag)) return found;
    }
    return nullptr;
}

// The Stop item's key works while its menu stays closed, so the item follows the movie at once rather
// than when the menu next opens.
void ValidateStopItem()
{
    if (NSMenuItem* stop = NSApp ? ItemWithTag(NSApp->mainMenu(), kStopTag) : nullptr) stop->validate();
}
} // namespace

void AppDelegate::sendFrameMove(const char* action)
{
    performAction(QString::fromLatin1(action), this);
}

void AppDelegate::onMenuMoviePlay(NSObject*)
{
    startMovie(0);
}

void AppDelegate::onMenuMoviePlayReverse(NSObject*)
{
    startMovie(1);
}

void AppDelegate::onMenuMoviePlayLoop(NSObject*)
{
    startMovie(2);
}

void AppDelegate::onMenuMoviePlaySweep(NSObject*)
{
    startMovie(3);
}

void AppDelegate::onMenuMoviePlayFastForward(NSObject*)
{
    startMovie(4);
}

void AppDelegate::startMovie(int32_t mode)
{
    CDicomSeries* series = ActiveSeriesOf(theDoc.get());
    if (!series) return;
    // One cine timer at most: a new movie replaces the running one.
    delete timerMovie;
    timerMovie = nullptr;
    NSTool::setTool(NSTool::kCine);
    cineTool = mode;
    if (mode == 3) cineDirection = 0;
    const double frameTime = FileFrameTime(series);
    // Sweep runs at twice the speed: half the frame time.
    double milliseconds = frameTime != 0 ? frameTime : 66.7;
    if (mode == 3) milliseconds = frameTime / 2 != 0 ? frameTime / 2 : 33.3;
    sendFrameMove(mode == 1 ? "onMenuImageViewLastImage:" : "onMenuImageViewFirstImage:");
    timerMovie = NSTimer::scheduledTimerWithTimeInterval_repeats(milliseconds / 1000.0, true,
                                                                 [this] { playMovieTimer(); });
    ValidateStopItem();
}

void AppDelegate::endMovie()
{
    delete timerMovie;
    timerMovie = nullptr;
    NSTool::restoreTool();
    if (toolbar) toolbar->validateVisibleItems();
    ValidateStopItem();
}

void AppDelegate::playMovieTimer()
{
    CDicomSeries* series = ActiveSeriesOf(theDoc.get());
    if (!series || NSTool::getTool() != NSTool::kCine)
    {
        // Another tool was chosen, or the series went: the movie stops where it is.
        delete timerMovie;
        timerMovie = nullptr;
        ValidateStopItem();
        redrawViews();
        return;
    }
    if (cineTool < 0 || cineTool >= kModes) return;
    const long n = long(series->GetFrameCount()), a = series->GetActiveFrame();
    switch (cineTool)
    {
    case 0:
    case 4:
        if (a + 1 < n)
            sendFrameMove("onMenuImageViewNextImage:");
        else
            endMovie();
        break;
    case 1:
        if (a > 0)
            sendFrameMove("onMenuImageViewPreviousImage:");
        else
            endMovie();
        break;
    case 2:
        sendFrameMove(a + 1 < n ? "onMenuImageViewNextImage:" : "onMenuImageViewFirstImage:");
        break;
    case 3:
        // The turning step already moves one frame the new way.
        if (cineDirection == 0)
        {
            if (a + 1 >= n) cineDirection = 1;
        }
        else if (a <= 0)
            cineDirection = 0;
        sendFrameMove(cineDirection == 0 ? "onMenuImageViewNextImage:" : "onMenuImageViewPreviousImage:");
        break;
    default:
        break;
    }
}

void AppDelegate::onMenuMovieStop(NSObject*)
{
    if (NSTool::getTool() != NSTool::kCine) return;
    endMovie();
    redrawViews();
}

void AppDelegate::onMenuMovieRewind(NSObject*)
{
    sendFrameMove("onMenuImageViewFirstImage:");
}

void AppDelegate::onMenuMovieOptions(NSObject*)
{
    CDicomSeries* series = ActiveSeriesOf(theDoc.get());
    if (!series) return;
    pellucor::NSMovieOptions options;
    options.setFrameTime(pellucor::NSMovieOptions::initialFrameTime(FileFrameTime(series)));
    if (options.runModal() == 0) return;
    const double frameTime = options.getFrameTime();
    // The next movie plays at the new speed; a running one keeps its interval.
    const unsigned long files = series->GetDicomFileCount();
    for (unsigned long i = 0; i < files; ++i)
        if (CDicomFile* file = series->GetDicomFile(i)) file->m_dFrameTime = frameTime;
    if (files != 1) return;

    // A multi-frame file that states its frame time gets the new one in its data set, recorded as an
    // undo step of each of its frames.
    const long active = series->GetActiveFrame();
    CDicomFile* file = active >= 0 ? series->GetDicomFileFromFrame((unsigned long)active) : nullptr;
    if (!file || !file->GetTag(0x0018, 0x1063)) return;
    // "%.2f" with a point whatever the locale: the element is a decimal string.
    char text[64] = {};
    const auto written = std::to_chars(text, text + sizeof text - 1, frameTime, std::chars_format::fixed, 2);
    if (written.ec != std::errc()) return;
    *written.ptr = '\0';
    CDicomTag element((unsigned short)0x0018, (unsigned short)0x1063, text);
    series->KeepOriginalHeaders();
    file->ValidateTag(&element);
    file->AddTag(&element);
    const unsigned long frames = series->GetFrameCount();
    for (unsigned long i = 0; i < frames; ++i)
    {
        CDicomFrame* frame = series->GetFrame(i);
        if (!frame || series->GetDicomFileFromFrame(i) != file) continue;
        auto* copy = new CDicomHeader(file, true);
        copy->RemoveTag(0x7FE0, 0x0010);
        copy->RemoveTag(0x7FE0, 0x0000);
        if (!frame->AddToUndoBuffer(nullptr, copy)) delete copy;
    }
}
