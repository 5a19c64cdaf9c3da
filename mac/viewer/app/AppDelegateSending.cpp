// Sending open series and folders to a remote storage node from the File menu.
#include "AppDelegate.h"

#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "FolderSender.h"
#include "NSApplication.h"
#include "NSSelectCStoreSCP.h"
#include "NSSelectSeries.h"
#include "NSTransferSeries.h"
#include "NSUserOptions.h"
#include "SeriesSender.h"

#include <QWidget>
#include <optional>

namespace
{
// Turns a File menu command into a list of open series, asks for a destination node and hands both
// to the sender with a progress window. The series commands differ just in the scope they pass to
// SendOpenSeries, which has CollectScope gather the series before ChooseDestination asks where to
// send them. An empty list or a missing node ends the command before the progress window is made.
// The folder command shares the destination dialog but needs no open document.
enum class Scope
{
    Active,
    Study,
    Patient,
    All,
    Selected
};

// The complete node chosen in the destination dialog, read from the services' list as it closes.
std::optional<_SERVERLIST> ChooseDestination()
{
    NSSelectCStoreSCP dialog;
    const NSModalResponse response = dialog.runModal();
    std::optional<_SERVERLIST> node;
    // A response of 0 leaves the optional empty, which callers take as the signal to stop.
    if (response != 0) node = dialog.selectedNode();
    dialog.close();
    if (QWidget* window = dialog.window()) window->hide();
    return node;
}

// Null covers both an empty slot and a wrapper without a model, so callers need one test.
CDicomSeries* SeriesAt(DICOMDocument& doc, uint64_t index)
{
    DICOMSeries* wrapper = doc.getSeries(index);
    return wrapper ? wrapper->getDICOMSeries() : nullptr;
}

// The series of the scope in document order (selected: in the chooser's ascending order), each with the
// position its bar shows; nothing when the scope is empty or the chooser was cancelled.
std::vector<SeriesToSend> CollectScope(DICOMDocument& doc, Scope scope)
{
    std::vector<SeriesToSend> chosen;
    const uint64_t open = doc.getSeriesCount();
    DICOMSeries* activeWrapper = doc.getSeries();
    CDicomSeries* active = activeWrapper ? activeWrapper->getDICOMSeries() : nullptr;
    switch (scope)
    {
    case Scope::Active:
        if (SeriesCanBeSent(active)) chosen.push_back({active, 1});
        break;
    case Scope::Study:
    case Scope::Patient:
        // Membership is measured against the active series, so without one the result stays empty.
        if (!active) break;
        for (uint64_t i = 0; i < open; ++i)
        {
            CDicomSeries* series = SeriesAt(doc, i);
            if (!series) continue;
            // The active series is a member whatever the comparison would say of it.
            const bool member = series == active ||
                                (scope == Scope::Study ? series->IsTheSameStudy(*active) : series->IsTheSamePatient(*active));
            // The position is the one in the document: if the second and fifth open series match,
            // they carry 2 and 5, in line with the document-wide count in SendOpenSeries.
            if (member) chosen.push_back({series, (unsigned long)(i + 1)});
        }
        break;
    case Scope::All:
        for (uint64_t i = 0; i < open; ++i)
            if (CDicomSeries* series = SeriesAt(doc, i)) chosen.push_back({series, (unsigned long)(i + 1)});
        break;
    case Scope::Selected:
    {
        // Chooser rows index this list, not the document, because slots without a model are left
        // out. The chooser holds its address, so the list is declared first and outlives it.
        std::vector<CDicomSeries*> list;
        for (uint64_t i = 0; i < open; ++i)
            if (CDicomSeries* series = SeriesAt(doc, i)) list.push_back(series);
        if (list.empty()) break;
        NSSelectSeries chooser;
        chooser.setSeries(&list);
        const NSModalResponse response = chooser.runModal();
        chooser.close();
        if (response != 1) break;
        unsigned long ordinal = 1;
        // Rows outside the list are dropped, and the ordinal advances for accepted rows alone, so
        // the numbers have no gaps.
        for (long row : chooser.vSelected)
            if (row >= 0 && size_t(row) < list.size()) chosen.push_back({list[size_t(row)], ordinal++});
        break;
    }
    }
    return chosen;
}

void SendOpenSeries(AppDelegate& delegate, Scope scope)
{
    DICOMDocument* doc = delegate.getDocument();
    if (!doc) return;
    const std::vector<SeriesToSend> series = CollectScope(*doc, scope);
    if (series.empty()) return;
    const std::optional<_SERVERLIST> node = ChooseDestination();
    if (!node) return;
    NSTransferSeries window;
    window.showWindow();
    if (QWidget* shown = window.window())
    {
        shown->raise();
        shown->activateWindow();
    }
    const bool single = scope == Scope::Active;
    // A single send carries position 1, so its total is 1 even with several series open.
    const unsigned long count = single ? 1 : (unsigned long)doc->getSeriesCount();
    SendSeriesToCStore(*node, series, count, window,
                       single ? LoadLocaleText(QStringLiteral("Sending series 1 from 1...")) : QString());
    window.close();
}
} // namespace

void AppDelegate::onMenuFileSendTheActiveSeriesToCStoreSCP(NSObject*)
{
    SendOpenSeries(*this, Scope::Active);
}

void AppDelegate::onMenuFileSendTheActiveStudyToCStoreSCP(NSObject*)
{
    SendOpenSeries(*this, Scope::Study);
}

void AppDelegate::onMenuFileSendTheActivePatientToCStoreSCP(NSObject*)
{
    SendOpenSeries(*this, Scope::Patient);
}

void AppDelegate::onMenuFileSendAllSeriesToCStoreSCP(NSObject*)
{
    SendOpenSeries(*this, Scope::All);
}

void AppDelegate::onMenuFileSendSelectedSeriesToCStoreSCP(NSObject*)
{
    SendOpenSeries(*this, Scope::Selected);
}

void AppDelegate::onMenuFileSendFolderToCStoreSCP(NSObject*)
{
    const std::optional<_SERVERLIST> node = ChooseDestination();
    if (!node) return;
    RunSendFolderCommand(*node, pathURL, getMainWindow());
}
