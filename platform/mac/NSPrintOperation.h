// Prints a view page by page: the view is one tall strip, cut into pages of the printable height, and
// each page is drawn by the view's drawRect with the operation current, so the view reads the page
// number it draws. Qt does not paginate a view itself, hence the explicit loop over the strips.
#pragma once

#include "MacTypes.h"
#include "NSPrintInfo.h"

#include <functional>
#include <memory>

class NSView;
class QPagedPaintDevice;
class QPrinter;

// A view that knows its printed height better than its widget (which keeps whole pixels, at most
// 16777215 of them) says so here.
class NSPrintableView
{
  public:
    virtual ~NSPrintableView() = default;
    virtual double printedHeight() const = 0;
};

class NSPrintOperation
{
  public:
    static std::unique_ptr<NSPrintOperation> printOperationWithView_printInfo(NSView* view,
                                                                              const NSPrintInfo& info);
    // With a copy of the shared settings.
    static std::unique_ptr<NSPrintOperation> printOperationWithView(NSView* view);
    // The operation whose pages are being drawn; null outside a run.
    static NSPrintOperation* currentOperation();

    NSPrintInfo& printInfo() { return m_info; }
    const NSString& jobTitle() const { return m_title; }
    void setJobTitle(const NSString& title) { m_title = title; }
    bool showsPrintPanel() const { return m_showsPanel; }
    void setShowsPrintPanel(bool shows) { m_showsPanel = shows; }

    // The page being drawn, from 1; 0 outside a run.
    NSInteger currentPage() const { return m_page; }
    // The view's height cut into whole printable pages (a last part page counts); 0 for an empty view.
    NSInteger pageCount() const;

    // A saving job is written straight to its PDF file; otherwise the print panel (when shown) chooses
    // the printer. False when the panel was cancelled, the job had no page, or the output could not be
    // opened.
    bool runOperation();

    // Tests answer the print panel in its place: they set up the printer (a PDF file, say) and
    // return true to print, false for Cancel.
    using PanelHook = std::function<bool(QPrinter&)>;
    static void setPrintPanelHook(PanelHook hook);

  private:
    NSPrintOperation(NSView* view, const NSPrintInfo& info) : m_view(view), m_info(info) {}
    // Draws the pages from first to last (0: the view's last) on the device, whose painter units are
    // scaled to points.
    bool PrintPages(QPagedPaintDevice& device, double dotsPerPoint, NSInteger first = 1, NSInteger last = 0);

    NSView* m_view;
    NSPrintInfo m_info;
    NSString m_title;
    bool m_showsPanel = true;
    NSInteger m_page = 0;
};
