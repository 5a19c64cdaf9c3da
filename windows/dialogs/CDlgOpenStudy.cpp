/*
 * Shows a DICOMDIR as a tree and opens the series of the chosen study into m_pDoc. OnInitDialog
 * takes over a directory already built or reads one from m_strPath, asks for a password where one
 * is needed, and fills the tree. OnOpenStudy adds the series one by one and pumps messages in
 * between, with m_bOpening blocking a second start or a close meanwhile. The series refer to the
 * directory, so the destructor decides whether the document must take it over.
 */
#include "CDlgOpenStudy.h"

#include "CDicomDir.h"
#include "CDicomDirPatient.h"
#include "CDicomDirSeries.h"
#include "CDicomDirStudy.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CWaitCursor.h"
#include "CWinApp.h"
#include "DialogText.h"
#include "MCDlgInsertPassword.h"
#include "MCDlgOpenSeriesProgress.h"
#include "ProtectedFiles.h"
#include "WinServices.h"

#include <string>

namespace
{
void Wipe(std::string& text)
{
    // The zeros go through a volatile pointer because plain writes to a string about to be cleared
    // may be optimised away. Clearing comes last, as it resets the size the loop runs to.
    volatile char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        p[i] = 0;
    text.clear();
}
} // namespace

CDlgOpenStudy::CDlgOpenStudy(CWnd* parent) : MCDialogEx(1004, parent, true), m_pProgressParent(parent)
{
    MapCommand(8002, [this]() { OnOpenStudy(); });
    MapCommand(8000, [this]() { OnHelp(); });
    MapNotify(3000, TVN_SELCHANGED, [this](NMHDR* nm, LRESULT* result) { OnSelChangedTree(nm, result); });
    MapNotify(3000, NM_DBLCLK, [this](NMHDR* nm, LRESULT* result) { OnDblClkTree(nm, result); });
}

CDlgOpenStudy::~CDlgOpenStudy()
{
    // The tree lets go of the directory first, since the directory may be deleted when this
    // destructor ends.
    m_treeDicomDir.SetDicomDir(nullptr, false, false);
    if (!m_pOwnedDir) return;
    // The password is not needed once the series are read.
    m_pOwnedDir->WipePassword();
    // One series still pointing at the directory is enough to pass ownership to the document;
    // otherwise m_pOwnedDir deletes it. Deleting it in the first case would leave that series with
    // a dangling pointer.
    bool bUsed = false;
    for (int i = 0; m_pDoc && i < m_pDoc->GetSeriesCount(); ++i)
        if (CDicomSeries* p = m_pDoc->GetSeries(i); p && p->GetDicomDir() == m_pOwnedDir.get()) bUsed = true;
    if (bUsed) m_pDoc->AddDicomDir(m_pOwnedDir.release());
}

void CDlgOpenStudy::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 8002, m_btnOpen);
    DDX_Control(pDX, 3000, m_treeDicomDir);
}

BOOL CDlgOpenStudy::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    if (!m_pDicomFile || m_strPath.IsEmpty())
    {
        EndDialog(-1);
        return TRUE;
    }
    // Noted before the move, which leaves m_pBuiltDir null and would make a built directory look
    // like one still to be read.
    const bool bBuilt = m_pBuiltDir != nullptr;
    m_pOwnedDir = bBuilt ? std::move(m_pBuiltDir) : std::make_unique<CDicomDir>();
    m_pDicomDir = m_pOwnedDir.get();
    if (!bBuilt)
    {
        CWaitCursor wait;
        // These flags are static, so they are set just for this read. Afterwards they get fixed
        // values, false for US and true for MG, not the ones they held before.
        CDicomDir::m_bSeriesPerUSFile = CDicomDir::m_bOneSeriesPerUSFile.load();
        CDicomDir::m_bSeriesPerMGFile = CDicomDir::m_bOneSeriesPerMGFile.load();
        m_pDicomDir->CreateFromDICOMDIR(CStringA(m_strPath.ToUtf8().c_str()), m_pDicomFile);
        CDicomDir::m_bSeriesPerUSFile = false;
        CDicomDir::m_bSeriesPerMGFile = true;
    }
    // A directory that already carries a password is not asked about again. Cancelling the
    // question leaves the password empty, and the tree is shown all the same.
    if (m_pDicomDir->HasEncryptedSeries() && m_pDicomDir->GetPassword().IsEmpty()) AskForPassword();
    CWaitCursor wait;
    UpdateOpenButton();
    m_treeDicomDir.SetDicomDir(m_pDicomDir, false, false);
    SetTitle(m_strPath);
    UpdateData(FALSE);
    UpdateOpenButton();
    return TRUE;
}

void CDlgOpenStudy::AskForPassword()
{
    const CStringA probe = FirstProtectedFile(*m_pDicomDir);
    // Each password that can't read the probe file brings up a new, empty dialog; the loop ends
    // with one that can, or with Cancel. The file read is only the test and is deleted at the end
    // of the round.
    while (true)
    {
        MCDlgInsertPassword dlg;
        if (dlg.DoModal() != IDOK) return;
        std::string password = dlg.m_strPassword.ToUtf8();
        const CStringA candidate(password.c_str());
        Wipe(password);
        // Without a file to try it on the password is taken as given.
        std::unique_ptr<CDicomFile> file(probe.IsEmpty() ? nullptr : CDicomFile::ReadFile(probe, candidate));
        if (probe.IsEmpty() || file)
        {
            m_pDicomDir->SetPassword(candidate);
            return;
        }
    }
}

void CDlgOpenStudy::UpdateOpenButton()
{
    // Either control may still be without a window when this is called.
    if (!m_btnOpen.GetSafeHwnd() || !m_treeDicomDir.GetSafeHwnd()) return;
    const _MTREEITEM* item = m_treeDicomDir.GetItemRecord(m_treeDicomDir.GetSelectedItem());
    bool bStudy = false;
    // Only a level 2 row can enable the button, and only if its patient and study indices lead to
    // a study in the directory.
    if (item && item->nLevel == 2 && m_pDicomDir)
    {
        CDicomDirPatient* patient = m_pDicomDir->GetPatient(static_cast<unsigned long>(item->nPatient));
        bStudy = patient && patient->GetStudy(static_cast<unsigned long>(item->nStudy));
    }
    m_btnOpen.EnableWindow(bStudy);
}

void CDlgOpenStudy::OnSelChangedTree(NMHDR*, LRESULT* pResult)
{
    UpdateOpenButton();
    *pResult = 0;
}

void CDlgOpenStudy::OnDblClkTree(NMHDR*, LRESULT* pResult)
{
    // The button is refreshed first, as its state then decides whether the double click opens
    // anything.
    UpdateOpenButton();
    if (m_btnOpen.IsWindowEnabled()) OnOpenStudy();
    *pResult = 0;
}

void CDlgOpenStudy::OnOpenStudy()
{
    // PumpMessages in the loop below can deliver another click or double click; m_bOpening turns
    // it away.
    if (m_bOpening || !m_pDicomDir || !m_pDoc) return;
    const _MTREEITEM* item = m_treeDicomDir.GetItemRecord(m_treeDicomDir.GetSelectedItem());
    if (!item || item->nLevel != 2 || item->nPatient < 0 || item->nStudy < 0) return;
    CDicomDirPatient* patient = m_pDicomDir->GetPatient(static_cast<unsigned long>(item->nPatient));
    CDicomDirStudy* study = patient ? patient->GetStudy(static_cast<unsigned long>(item->nStudy)) : nullptr;
    if (!study) return;
    const unsigned long n = study->GetSeriesCount();

    MCDlgOpenSeriesProgress progress;
    progress.Create(118, m_pProgressParent);
    progress.m_progress.SetRange32(0, static_cast<int>(n));
    progress.m_progress.SetPos(0);
    m_bOpening = true;
    int handled = 0;
    // Cancel is looked at between series, so the one in progress is finished and those already
    // added stay in the document.
    for (unsigned long i = 0; i < n && !progress.m_bCancel; ++i)
    {
        CDicomDirSeries* record = study->GetSeries(i);
        // A null record is skipped without being counted: with one null among 5, the text ends at
        // 4 from 5.
        if (!record) continue;
        const int k = ++handled;
        progress.m_strText.Format(DialogText::Load(u"Opening series %d from %d...").GetString(), k,
                                  static_cast<int>(n));
        progress.m_progress.SetPos(k);
        progress.UpdateData(FALSE);
        if (progress.GetWidget()) progress.GetWidget()->raise();
        // Lets the new text be painted and a click on Cancel arrive before the next load begins.
        PumpMessages();
        // The series joins the document before it is loaded, because m_fnLoadSeries is given the
        // index that AddSeries returns. Without that function the series is added and nothing more
        // is done here.
        auto* series = new CDicomSeries(m_pDicomDir, record);
        const int j = m_pDoc->AddSeries(series);
        if (m_fnLoadSeries) m_fnLoadSeries(m_pDicomDir, record, series, j);
        PumpMessages();
    }
    // The dialog itself stays open, so another study can be chosen from the same directory.
    m_bOpening = false;
    progress.DestroyWindow();
}

void CDlgOpenStudy::OnOK()
{
    // OK can arrive through PumpMessages while OnOpenStudy is still running, so it is ignored
    // until the loop ends; OnCancel does likewise. Stopping early goes through the progress
    // window's m_bCancel.
    if (!m_bOpening) MCDialogEx::OnOK();
}

void CDlgOpenStudy::OnCancel()
{
    if (!m_bOpening) MCDialogEx::OnCancel();
}

void CDlgOpenStudy::OnHelp()
{
    if (CWinApp* pApp = AfxGetApp()) pApp->HtmlHelp(0x10000 + 32787, HH_HELP_CONTEXT);
}
