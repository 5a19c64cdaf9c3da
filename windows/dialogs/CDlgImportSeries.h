// "Select series": lists every open series with its patient, study and series identification, lets the
// user preview one and returns the chosen one. Series not made from DICOM data are listed but can't be
// chosen.
#pragma once

#include "MCDialogEx.h"
#include "MCListColor.h"

class CDicomDoc;
class CDicomSeries;

class CDlgImportSeries : public MCDialogEx
{
  public:
    CDlgImportSeries();
    BOOL OnInitDialog() override;

    void InitSeriesList();
    void FillSeriesList();
    void OnItemChangedList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnPreview();
    // True for a series that may be opened or previewed: made from DICOM data.
    static bool IsDicom(const CDicomSeries& series);

    CDicomDoc* m_pDoc = nullptr;
    MCListColor m_listSeries;
    // Index of the chosen series in the document's open series; -1 none.
    int m_nSelected = -1;

    static constexpr int kList = 4004;
    static constexpr int kPreview = 8001;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
