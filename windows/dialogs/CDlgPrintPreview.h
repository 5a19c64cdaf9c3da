// The "Print Preview" dialog: the page view over its left half, the printer, what to print (the current
// series, study or patient; all images, the current image or a range) and the images per page; and the
// direct print of a series through the print dialog, which uses the dialog's document without showing it.
#pragma once

#include "CComboBox.h"
#include "MCComboPrinters.h"
#include "MCDialogEx.h"
#include "MCEditDisabled.h"

#include <memory>

class CDicomDoc;
class CDicomSeries;
class CPrintView;

class CDlgPrintPreview : public MCDialogEx
{
  public:
    explicit CDlgPrintPreview(CDicomDoc* pDoc);
    ~CDlgPrintPreview() override;

    BOOL OnInitDialog() override;
    // Prints the series with its header listing and images on the application's printer, the images per
    // page chosen from its frame count: through the print dialog with ID_FILE_PRINT, without it with
    // ID_FILE_PRINT_DIRECT.
    void PrintSeriesDirect(CWnd* pParent, CDicomSeries* pSeries, UINT nCommand = ID_FILE_PRINT);
    // "%d/%d" of page + 1 and the count in the page counter.
    void UpdatePageCounter(int nPage, int nCount);

    CDicomDoc* m_pDoc;
    CPrintView* m_pPrintView = nullptr;
    MCComboPrinters m_comboPrinters;
    CComboBox m_comboImagesPerPage;
    CComboBox m_comboFrom;
    CComboBox m_comboTo;
    MCEditDisabled m_editPageCounter;
    int m_nImageRange = 0;
    int m_nContent = 0;
    int m_nImagesPerPageIndex = 0;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  private:
    // Shows the translated failure, ends the dialog with -1.
    BOOL Fail(const char16_t* text);
    bool HasPrinterDC() const;
    // A page view bound to the document as a child of the parent window; null when it cannot be made.
    std::unique_ptr<CPrintView> CreatePrintView(QWidget* pParent);
    void Counter();
    void FocusClose();
    void OnImagesPerPageChanged();
    void OnAllImages();
    void OnCurrentImage();
    void ApplyRange();
    void OnContent(int nContent);
    void GoToPage(int nPage);
    bool CurrentFrameHasNoImage() const;

    std::unique_ptr<CPrintView> m_printView;
};
