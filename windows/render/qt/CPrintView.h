// The page view behind paper printing: lays out and draws one page at a time (a title block, then a page
// of the data set's element listing or a page of annotated images) inside the printable area of the
// application's printer; on screen as a sheet scaled into the window, on the printer at its resolution.
#pragma once

#include "CRect.h"
#include "CView.h"
#include "GfxTypes.h"
#include "WinPrinters.h"

#include <array>
#include <functional>
#include <vector>

class CDicomHeader;
class CDicomSeries;
class CPrinterDC;

class CPrintView : public CView
{
  public:
    CPrintView();
    ~CPrintView() override;

    // A device context being drawn on: its canvas and resolution, whether it is a printer, and the
    // area the sheet is fitted into (the window's client area, or the sheet itself on a printer).
    struct PageDC
    {
        ICanvas* pCanvas = nullptr;
        int nLogPixelsX = 96;
        int nLogPixelsY = 96;
        bool bPrinting = false;
        CSize szClient;
    };

    // Every print item from first to last, then the pages anew.
    void SelectAllImages();
    // Reads the paper of the application's printer and recomputes the pages; back on the first page.
    void RecalculatePages();
    virtual void OnInitialUpdate();
    void OnDraw(ICanvas& canvas) override;
    // ID_FILE_PRINT through the print dialog, ID_FILE_PRINT_DIRECT on the application's printer;
    // without a printer both print into a PDF file the user names.
    void OnFilePrint(bool bDirect);
    // The job on a device context: every page, or only the range's pages when the user chose some.
    // False when nothing was printed.
    bool PrintJob(CPrinterDC& dc, const CPrintRange& range);
    // The PDF file the pages go into when there is no printer, asked of the user; false on Cancel.
    bool ChoosePdfFile(CString& path);

    CDicomSeries* m_pSeries = nullptr;
    std::vector<CDicomSeries*> m_vPrintSeries;
    std::vector<int> m_vPrintFrames;
    bool m_bPrintTitle = true;
    bool m_bPrintHeader = true;
    bool m_bPrintImages = true;
    int m_nImagesPerPage = 1;
    int m_nImageFrom = 0;
    int m_nImageTo = 0;
    int m_nPageCount = 0;
    int m_nCurrentPage = 0;
    int m_nLinesPerPage = 0;
    int m_nHeaderPages = 0;
    int m_nImagePages = 0;
    // Millimetres: (0, 0, width, height) of the paper, and (left margin, top margin, printable width,
    // printable height) with a width and height in place of right and bottom.
    CRect m_rcPaper;
    CRect m_rcPrintable;
    // The layers each printed image is rendered with: annotations, texts and arrows, measurements, kept
    // selections, overlays (the application's display switches); all on when unset.
    std::function<std::array<int, 5>()> m_fnLayers;

    int GetTitleHeight(const PageDC& dc) const;
    // The paper and the printable area in the device units of dc.
    void GetPaperRects(const PageDC& dc, CRect& rcPaper, CRect& rcPrintable) const;
    // Draws the sheet (on screen) and sets the content box; false when no paper is known.
    bool DrawPageFrame(const PageDC& dc);
    void DrawTitle(const PageDC& dc, int nPage);
    void DrawHeaderPage(const PageDC& dc, int nPage);
    void DrawImagePage(const PageDC& dc, int nPage);
    void CalculatePages(const PageDC& dc);
    // The data set of the title block and header listing: the file of the series' current frame, else
    // its first file.
    CDicomHeader* GetDataSet() const;
    // A year-first date as day/month/year; any other text unchanged.
    static CString FormatDate(const CString& date);

    // The content box: left, right and top of the area below the title block.
    int m_nContentLeft = 0;
    int m_nContentRight = 0;
    int m_nContentTop = 0;

  private:
    void DrawPage(const PageDC& dc);
    // Paper and margins from a printer's capabilities.
    void ReadPaper(const CPrinterDC& dc);
    bool HoldsDicomData() const;
    PageDC PrinterPageDC(CPrinterDC& dc) const;
    PageDC ScreenPageDC(ICanvas* pCanvas) const;
    // The page scale and the sheet's size in device units; false without paper.
    bool GetScale(const PageDC& dc, double& s, CRect& rcPaper, CRect& rcPrintable) const;
    int m_nSavedPage = 0;
};
