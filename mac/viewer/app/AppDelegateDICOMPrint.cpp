// DICOM print: the print window, the page images of the chosen frames and the print request, and the
// printer list's setup window.
#include "AppDelegate.h"

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "DicomPrintPages.h"
#include "MCPrintSCU.h"
#include "NSDicomPrint.h"
#include "NSDicomPrinterSetup.h"
#include "NSUtilities.h"

#include <QWidget>

// Prints frames of the document's current series: the window supplies the range and the printer,
// makePages builds one DICOM file per page, and DNL_RequestDICOMPrint sends them. A missing
// document, series or first file ends it silently, while a series without frames gives a warning.
void AppDelegate::onMenuFileDICOMPrint(NSObject*)
{
    DICOMSeries* wrapper = theDoc ? theDoc->getSeries() : nullptr;
    CDicomSeries* series = wrapper ? wrapper->getDICOMSeries() : nullptr;
    if (!series || !series->GetDicomFile(0)) return;
    if (series->GetFrameCount() == 0)
    {
        NSUtilities::showWarningMessage(QStringLiteral("The series does not contain images!"));
        return;
    }
    NSDicomPrint window;
    window.setSeries(series);
    const NSModalResponse response = window.runModal();
    window.close();
    if (QWidget* w = window.window()) w->hide();
    if (response != 1) return;

    // This vector owns the page files, and the list below only borrows them. It must therefore
    // stay filled until the print request has returned.
    std::vector<std::unique_ptr<CDicomFile>> pages =
        DicomPrintPages::makePages(*wrapper, window.nFrom, window.nTo, window.nInterval, window.nMode != 0);
    std::vector<CDicomFile*> list;
    for (const auto& page : pages)
        list.push_back(page.get());
    const bool printed =
        DNL_RequestDICOMPrint(window.strCalledAETitle, window.strHost, window.nPort, false, list, window.dtPrint);
    // The borrowed pointers are dropped before their owners, so the list never holds dangling
    // ones. The pages are released before the warning can wait for the user.
    list.clear();
    pages.clear();
    if (!printed) NSUtilities::showWarningMessage(QStringLiteral("The images couldn't be printed!"));
}

void AppDelegate::onMenuDICOMPrinterSetup(NSObject*)
{
    NSDicomPrinterSetup setup;
    const NSModalResponse response = setup.runModal();
    if (response != 1) return;
    setup.close();
    if (QWidget* window = setup.window()) window->hide();
}
