#include "NSViewPane.h"

#include "DICOMDocument.h"
#include "ViewerDelegate.h"

void NSViewPane::updateContents(NSScrollView* scrollView)
{
    ViewerDelegate* shell = ViewerDelegate::current();
    DICOMDocument* doc = shell ? shell->getDocument() : nullptr;
    m_nShownSeries = doc ? doc->getSeriesCount() : 0;
    update();
    if (scrollView) scrollView->viewport()->update();
}
