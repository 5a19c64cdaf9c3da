// The "Open Study" dialog: a DICOMDIR's patients and studies as a tree; "Open Study" opens every series of
// the chosen study into the document, one after another behind a progress dialog that can be cancelled
// between series. It stays open for further studies.
#pragma once

#include "CButton.h"
#include "MCDialogEx.h"
#include "MCTreeDicomDir.h"

#include <functional>
#include <memory>

class CDicomDir;
class CDicomDirSeries;
class CDicomDoc;
class CDicomFile;
class CDicomSeries;

class CDlgOpenStudy : public MCDialogEx
{
  public:
    explicit CDlgOpenStudy(CWnd* parent = nullptr);
    ~CDlgOpenStudy() override;
    BOOL OnInitDialog() override;
    // Close, Esc and the close box: ignored while series load.
    void OnOK() override;
    void OnCancel() override;

    void OnSelChangedTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblClkTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnOpenStudy();
    void OnHelp();
    // "Open Study" is enabled exactly while a study item is selected.
    void UpdateOpenButton();

    CDicomDoc* m_pDoc = nullptr;
    // The folder of the DICOMDIR file, with its trailing separator.
    CString m_strPath;
    // The DICOMDIR as read by the command; not owned.
    CDicomFile* m_pDicomFile = nullptr;
    // The tree read from it. The dialog keeps it while it runs; then the document takes it when a series
    // refers to it, else it goes.
    CDicomDir* m_pDicomDir = nullptr;
    // The tree the command already built from m_pDicomFile (off the window's thread), taken as that
    // tree; without it the dialog builds one itself.
    std::unique_ptr<CDicomDir> m_pBuiltDir;
    CWnd* m_pProgressParent = nullptr;
    bool m_bOpening = false;
    CButton m_btnOpen;
    MCTreeDicomDir m_treeDicomDir;

    // Loads the files of a series record into the series at position nPosition of the document's list on
    // this thread and shows it, as the application's series loading does. Required to open anything.
    std::function<void(CDicomDir* pDir, CDicomDirSeries* pRecord, CDicomSeries* pSeries, int nPosition)>
        m_fnLoadSeries;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;

  private:
    // Asks for the password until it opens a protected file of the directory or the user gives up.
    void AskForPassword();
    std::unique_ptr<CDicomDir> m_pOwnedDir;
};
