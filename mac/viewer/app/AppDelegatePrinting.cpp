// Paper printing from the File menu: page setup, and the print jobs of a series with its header pages,
// of the header pages alone, and of images, laid out and drawn by the print view.
#include "AppDelegate.h"

#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSPageLayout.h"
#include "NSPrintInformation.h"
#include "NSPrintOperation.h"
#include "NSViewPrint.h"
#include "NSViewFrames.h"
#include "NSWindow.h"

#include <algorithm>
#include <memory>

namespace
{
// The shared settings, as a new print operation for the frames view gets them.
NSPrintInfo PrintSettings(NSViewFrames* view)
{
    return NSPrintOperation::printOperationWithView(view)->printInfo();
}
} // namespace

void AppDelegate::onMenuFilePageSetup(NSObject*)
{
    NSPageLayout::pageLayout().runModal();
}

bool AppDelegate::printSeriesWithOptions(bool withHeader)
{
    DICOMSeries* active = theDoc ? theDoc->getSeries() : nullptr;
    CDicomSeries* model = active ? active->getDICOMSeries() : nullptr;
    if (!model) return false;

    NSPrintInformation options;
    options.setSeries(model);
    QWidget* sheet = options.window();
    if (!sheet) return false;
    NSWindow::beginSheet(_mainWindow, sheet);
    const NSModalResponse result = options.runModal();
    NSWindow::endSheet(_mainWindow, sheet);
    NSWindow::orderOut(sheet);
    if (result != 1) return false;
    NSViewPrint::setForcePrintTitle(false);

    std::vector<DICOMSeries*> list;
    const NSInteger scope = options.getPrintType();
    if (scope == 1 || scope == 2)
    {
        for (uint64_t i = 0; i < theDoc->getSeriesCount(); ++i)
        {
            DICOMSeries* s = theDoc->getSeries(i);
            CDicomSeries* m = s ? s->getDICOMSeries() : nullptr;
            if (m && (scope == 1 ? m->IsTheSameStudy(*model) : m->IsTheSamePatient(*model)))
                list.push_back(s);
        }
    }
    else
        list.push_back(active);

    const NSInteger length = NSViewPrint::frameListLengthOf(list);
    if (scope == 0 && options.nImagesToPrint == 1)
    {
        const NSInteger frame = std::max(0, model->GetActiveFrame());
        NSViewPrint::setImageFrom(frame);
        NSViewPrint::setImageTo(frame);
    }
    else if (scope == 0 && options.nImagesToPrint == 2)
    {
        NSViewPrint::setImageFrom(options.getImageFrom());
        NSViewPrint::setImageTo(options.getImageTo());
    }
    else
    {
        NSViewPrint::setImageFrom(0);
        NSViewPrint::setImageTo(length - 1);
    }

    const NSPrintInfo settings = PrintSettings(viewFrames);
    // The header pages come from the series that heads the print frame list, the one whose file the
    // title block and the element table show: the first series of the scope.
    CDicomSeries* reference = NSViewPrint::referenceSeriesOf(list);
    const NSRect frame =
        withHeader ? NSViewPrint::calculateFrameForHeaderOfSeries_andImagesOfSeries_printInfo(reference, list,
                                                                                              settings)
                   : NSViewPrint::calculateFrameForImagesOfSeries_printInfo(list, settings);
    NSViewPrint view(frame);
    view.setSeries(list);
    if (withHeader)
        view.setHeaderPages(NSViewPrint::calculatePagesForHeaderOfSeries_printInfo(reference, settings));
    view.setPrintHeader(withHeader);
    view.setPrintImages(true);
    view.print(this);
    return true;
}

void AppDelegate::onMenuFilePrintSeries(NSObject*)
{
    printSeriesWithOptions(true);
}

void AppDelegate::onMenuFilePrintImages(NSObject*)
{
    printSeriesWithOptions(false);
}

void AppDelegate::onMenuFilePrintSeriesHeader(NSObject*)
{
    DICOMSeries* active = theDoc ? theDoc->getSeries() : nullptr;
    CDicomSeries* model = active ? active->getDICOMSeries() : nullptr;
    if (!model) return;
    const std::vector<DICOMSeries*> list{active};
    const NSPrintInfo settings = PrintSettings(viewFrames);
    // The title block prints whatever the stored check box says; the print range stays as it was.
    NSViewPrint::setForcePrintTitle(true);
    NSViewPrint view(NSViewPrint::calculateFrameForHeaderOfSeries_printInfo(model, settings));
    view.setSeries(list);
    view.setHeaderPages(NSViewPrint::calculatePagesForHeaderOfSeries_printInfo(model, settings));
    view.setPrintHeader(true);
    view.setPrintImages(false);
    view.print(this);
}
