// View > File Content: the active frame's file as a structured report or as its header; the DICOMDIR
// contents panel; the series and study windows of a DICOMDIR the shell has read.
#include "AppDelegate.h"

#include "CDicomFile.h"
#include "DICOMDIRWindows.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSStructuredReport.h"
#include "NSViewFileHeader.h"

#include <QGuiApplication>

namespace
{
bool IsStructuredReport(const CDicomFile& file)
{
    static const char* const kReportClasses[] = {
        "1.2.840.10008.5.1.4.1.1.88.11", "1.2.840.10008.5.1.4.1.1.88.22", "1.2.840.10008.5.1.4.1.1.88.33",
        "1.2.840.10008.5.1.4.1.1.88.50", "1.2.840.10008.5.1.4.1.1.88.59", "1.2.840.10008.5.1.4.1.1.88.65",
        "1.2.840.10008.5.1.4.1.1.88.67",
    };
    CStringA sopClass = file.GetSOPClassUID();
    sopClass.Trim();
    for (const char* uid : kReportClasses)
        if (sopClass == uid) return true;
    CStringA modality = file.GetModality();
    modality.Trim();
    return modality == "SR";
}
} // namespace

void AppDelegate::onMenuViewFileContent(NSObject*)
{
    DICOMSeries* series = theDoc ? theDoc->getSeries() : nullptr;
    CDicomFile* file = series ? series->getActiveDicomFile() : nullptr;
    if (!file) return;
    // Shift asks for the header whatever the file holds.
    const bool shift = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    if (!shift && IsStructuredReport(*file))
    {
        NSStructuredReport report;
        report.setDicomSeries(series->getDICOMSeries());
        report.runModal();
        return;
    }
    NSViewFileHeader header;
    header.setDicomFile(file);
    header.runModal();
}

void AppDelegate::onMenuViewDICOMDIRPanel(NSObject*)
{
    if (!panelDICOMDIRContents) return;
    QWidget* window = panelDICOMDIRContents->window();
    if (window && window->isVisible())
        panelDICOMDIRContents->close();
    else
        panelDICOMDIRContents->showWindow();
}

void AppDelegate::runSeriesChooser(AppDelegate&, CDicomDir* dir)
{
    NSOpenSeries window;
    window.setDICOMDIR(dir);
    window.runModal();
}

void AppDelegate::runStudyChooser(AppDelegate&, CDicomDir* dir)
{
    NSOpenStudy window;
    window.setDICOMDIR(dir);
    window.runModal();
}
