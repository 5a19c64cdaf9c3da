#include "CExportCommands.h"

#include "CDicomDirWriteReport.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CKelmoDicomApp.h"
#include "CLocale.h"
#include "COverwriteQuestion.h"
#include "CUserOptions.h"
#include "CWaitCursor.h"
#include "CommandIds.h"
#include "GetFileNameFromPath.h"
#include "HtmlReportPage.h"
#include "ShellFolders.h"
#include "WinServices.h"
#include "WriteFolderDicomDir.h"

#include <algorithm>
#include <set>

namespace
{
CString Text(const char16_t* key)
{
    return CString(CLocale::LoadText(key));
}

CWnd* MainWindow()
{
    CWinApp* pApp = AfxGetApp();
    return pApp ? pApp->GetMainWnd() : nullptr;
}

bool CanExport(CDicomDoc& doc)
{
    if (CKelmoDicomApp* pApp = GetKelmoApp(); pApp && pApp->AreSeriesThreadsRunning()) return false;
    CDicomSeries* pSeries = doc.GetActiveSeries();
    return pSeries && pSeries->GetDicomFileCount() > 0;
}

// The folder the last export went to, for the next folder question of this run.
CString& LastFolder()
{
    static CString folder;
    return folder;
}

// A folder chosen by the user, with a trailing '/'; false on Cancel.
bool ChooseFolder(CString& strFolder)
{
    CString folder = LastFolder();
    if (folder.IsEmpty()) GetDesktopFolder(folder);
    if (CWinServices::FileDialogs().ChooseFolder(MainWindow(), Text(u"Select Folder"), folder) != IDOK ||
        folder.IsEmpty())
        return false;
    LastFolder() = folder;
    if (folder[folder.GetLength() - 1] != u'/') folder += u'/';
    strFolder = folder;
    return true;
}

// The name a copied file takes: its own when that is a plain file name not yet used by this copy, else
// the same with "_2", "_3" ... before its extension, or "File0001.dcm" style for names that are not
// plain.
CString CopyName(const CDicomFile& file, unsigned long nIndex, std::set<std::u16string>& used)
{
    CString name = GetFileNameFromPath(CString::FromUtf8(file.GetPathFileName().GetString()));
    if (!HtmlReportPage::IsValidBaseName(name))
    {
        name.Format(u"File%04lu.dcm", nIndex + 1);
    }
    const std::u16string& text = name.str();
    const size_t nDot = text.rfind(u'.');
    const std::u16string stem = nDot == std::u16string::npos ? text : text.substr(0, nDot);
    const std::u16string ext = nDot == std::u16string::npos ? std::u16string() : text.substr(nDot);
    std::u16string candidate = text;
    for (int k = 2; used.count(candidate); ++k)
        candidate = stem + u"_" + CString::FromUtf8(std::to_string(k)).str() + ext;
    used.insert(candidate);
    return CString(candidate);
}

void ReportFailures(const std::vector<CString>& vFailed)
{
    if (vFailed.empty()) return;
    CString text = Text(u"The file could not be created");
    for (size_t i = 0; i < vFailed.size() && i < 10; ++i)
        text += CString(u"\n") + vFailed[i];
    if (vFailed.size() > 10) text += CString(u"\n...");
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}
} // namespace

void CExportCommands::Map(CDicomDoc& doc)
{
    CDicomDoc* pDoc = &doc;
    const struct
    {
        UINT id;
        CopyScope scope;
    } copies[] = {{ID_COPY_FILE_TO_FOLDER, CopyScope::File},
                  {ID_COPY_SERIES_TO_FOLDER, CopyScope::Series},
                  {ID_COPY_STUDY_TO_FOLDER, CopyScope::Study},
                  {ID_COPY_ALL_SERIES_TO_FOLDER, CopyScope::AllSeries}};
    for (const auto& c : copies)
    {
        doc.MapCommand(c.id, [pDoc, scope = c.scope]() { CopyToFolder(*pDoc, scope); });
        doc.MapUpdateCommandUI(c.id, [pDoc](CCmdUI* pUI) { pUI->Enable(CanExport(*pDoc)); });
    }
}

std::vector<CDicomSeries*> CExportCommands::SeriesOf(CDicomDoc& doc, CopyScope scope)
{
    CDicomSeries* pActive = doc.GetActiveSeries();
    if (!pActive) return {};
    if (scope == CopyScope::File || scope == CopyScope::Series) return {pActive};
    std::vector<CDicomSeries*> vSeries;
    for (int i = 0; i < doc.GetSeriesCount(); ++i)
    {
        CDicomSeries* pSeries = doc.GetSeries(i);
        if (!pSeries || pSeries->GetDicomFileCount() == 0) continue;
        if (scope == CopyScope::AllSeries || pSeries == pActive || pSeries->IsTheSameStudy(*pActive))
            vSeries.push_back(pSeries);
    }
    return vSeries;
}

void CExportCommands::CopyToFolder(CDicomDoc& doc, CopyScope scope)
{
    const std::vector<CDicomSeries*> vSeries = SeriesOf(doc, scope);
    if (vSeries.empty()) return;
    // The one file of the active frame, or every file of each series.
    std::vector<std::pair<CDicomSeries*, unsigned long>> vFiles;
    if (scope == CopyScope::File)
    {
        CDicomSeries* pSeries = vSeries.front();
        CDicomFile* pActive = pSeries->GetDicomFileFromFrame(
            static_cast<unsigned long>(std::max(pSeries->GetActiveFrame(), 0)));
        for (unsigned long p = 0; p < pSeries->GetDicomFileCount(); ++p)
            if (pActive && pSeries->GetDicomFile(p) == pActive) vFiles.emplace_back(pSeries, p);
    }
    else
        for (CDicomSeries* pSeries : vSeries)
            for (unsigned long p = 0; p < pSeries->GetDicomFileCount(); ++p)
                if (pSeries->GetDicomFile(p)) vFiles.emplace_back(pSeries, p);
    if (vFiles.empty()) return;

    CString folder;
    if (!ChooseFolder(folder)) return;

    CWaitCursor wait;
    COverwriteQuestion question;
    std::set<std::u16string> used;
    std::vector<CString> vFailed;
    unsigned long nIndex = 0;
    for (const auto& [pSeries, p] : vFiles)
    {
        const CString path = folder + CopyName(*pSeries->GetDicomFile(p), nIndex++, used);
        if (!question.MayWrite(path)) continue;
        // The series writes the file as the frames now show it; the core replaces a file through a
        // temporary file and a rename.
        if (!pSeries->WriteFile(p, CStringA(path.ToUtf8().c_str()))) vFailed.push_back(path);
    }

    CString strTemplate;
    if (g_pUserOptions && g_pUserOptions->m_bUseSeriesTemplate)
        strTemplate = g_pUserOptions->m_strSeriesTemplateFile;
    if (WriteFolderDicomDir(folder, false, strTemplate) == 0)
        vFailed.push_back(folder + CString(u"DICOMDIR"));
    ReportFailures(vFailed);
}
