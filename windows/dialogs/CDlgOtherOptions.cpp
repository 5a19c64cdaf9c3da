/*
 * Moves nine check boxes between their controls and three stores: the application profile, the
 * global user options and two static switches of CDicomDir. OnInitDialog copies the stores into
 * the members and on into the controls, a click on a box copies the controls back into the
 * members, and OnOK alone writes the members to the stores. A box that is changed and then
 * abandoned therefore leaves the settings as they were.
 */
#include "CDlgOtherOptions.h"

#include "CDicomDir.h"
#include "CDicomFile.h"
#include "CUserOptions.h"
#include "CWinApp.h"
#include "DialogText.h"

namespace
{
constexpr const char16_t* kSettings = u"Settings";
constexpr const char16_t* kSeriesFirst = u"Use Series Window As First";
constexpr const char16_t* kSeriesPerUS = u"Create one series per US file";
constexpr const char16_t* kSeriesPerMG = u"Create one series per MG file";
// OnCommand takes clicks on these ids. A new box needs its id here as well as in DoDataExchange,
// or its member lags behind the control until OnOK.
constexpr int kCheckBoxes[] = {6579, 6522, 6567, 6523, 6524, 6543, 6544, 6536, 6532};
} // namespace

CDlgOtherOptions::CDlgOtherOptions() : MCDialogEx(1056, nullptr, true)
{
    MapCommand(8000, [this]() { OnHelp(); });
}

void CDlgOtherOptions::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, 6579, m_bSeriesFirst);
    DDX_Check(pDX, 6522, m_bOptimizedMemory);
    DDX_Check(pDX, 6567, m_bAutoLoad);
    DDX_Check(pDX, 6523, m_bSeriesPerUSFile);
    DDX_Check(pDX, 6524, m_bSeriesPerMGFile);
    DDX_Check(pDX, 6543, m_bShowAnnotationsUS);
    DDX_Check(pDX, 6544, m_bShowAnnotationsOT);
    DDX_Check(pDX, 6536, m_bApplyVOILUT);
    DDX_Check(pDX, 6532, m_bDrawShapeCenter);
}

BOOL CDlgOtherOptions::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    CWinApp* app = AfxGetApp();
    // A profile without the entry counts as 1, so the box starts checked. The second member keeps
    // this value for the comparison in OnOK.
    m_bSeriesFirst = m_bSeriesFirstAtStart = app && app->GetProfileInt(kSettings, kSeriesFirst, 1) != 0;
    if (const CUserOptions* o = g_pUserOptions)
    {
        m_bShowAnnotationsUS = o->m_bShowAnnotationsInUS != FALSE;
        m_bShowAnnotationsOT = o->m_bShowAnnotationsInOT != FALSE;
        m_bAutoLoad = o->m_bAutoLoadSeries != FALSE;
        m_bApplyVOILUT = o->m_bApplyVOILUT != FALSE;
        m_bDrawShapeCenter = o->m_bDrawShapeCenter != FALSE;
        m_bOptimizedMemory = o->m_bUseOptimizedMemory != FALSE;
    }
    // These two boxes show the running switches, not the profile entries of the same settings that
    // OnOK writes.
    m_bSeriesPerUSFile = CDicomDir::m_bOneSeriesPerUSFile.load();
    m_bSeriesPerMGFile = CDicomDir::m_bOneSeriesPerMGFile.load();
    UpdateData(FALSE);
    return TRUE;
}

BOOL CDlgOtherOptions::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // BN_CLICKED is 0, so the notification code alone does not single out a box; other ids, such
    // as Help, go on to the base class.
    if (HIWORD(wParam) == BN_CLICKED)
        for (int id : kCheckBoxes)
            if (LOWORD(wParam) == id)
            {
                UpdateData(TRUE);
                return TRUE;
            }
    return MCDialogEx::OnCommand(wParam, lParam);
}

void CDlgOtherOptions::OnOK()
{
    // A failed exchange leaves the dialog open with nothing stored.
    if (!UpdateData(TRUE)) return;
    CWinApp* app = AfxGetApp();
    if (app) app->WriteProfileInt(kSettings, kSeriesFirst, m_bSeriesFirst ? 1 : 0);
    if (CUserOptions* o = g_pUserOptions)
    {
        o->m_bShowAnnotationsInUS = m_bShowAnnotationsUS ? TRUE : FALSE;
        o->m_bShowAnnotationsInOT = m_bShowAnnotationsOT ? TRUE : FALSE;
        o->m_bAutoLoadSeries = m_bAutoLoad ? TRUE : FALSE;
        o->m_bApplyVOILUT = m_bApplyVOILUT ? TRUE : FALSE;
        o->m_bDrawShapeCenter = m_bDrawShapeCenter ? TRUE : FALSE;
        o->m_bUseOptimizedMemory = m_bOptimizedMemory ? TRUE : FALSE;
    }
    // Stands outside the block above, so the choice takes effect even without user options.
    CDicomFile::SetDisableUndoInUS(m_bOptimizedMemory != 0);
    CDicomDir::m_bOneSeriesPerUSFile = m_bSeriesPerUSFile != 0;
    CDicomDir::m_bOneSeriesPerMGFile = m_bSeriesPerMGFile != 0;
    if (app)
    {
        app->WriteProfileInt(kSettings, kSeriesPerUS, m_bSeriesPerUSFile ? 1 : 0);
        app->WriteProfileInt(kSettings, kSeriesPerMG, m_bSeriesPerMGFile ? 1 : 0);
    }
    // Compared as truth values: 1 at opening and 0 now brings the message, 1 and 1 does not. The
    // setting is already stored by then.
    if ((m_bSeriesFirst != 0) != (m_bSeriesFirstAtStart != 0))
        MessageBox(
            DialogText::Load(CString(u"You must restart the application for the changes to take effect.")),
            nullptr, MB_OK | MB_ICONINFORMATION);
    EndDialog(IDOK);
}

void CDlgOtherOptions::OnHelp()
{
    if (CWinApp* app = AfxGetApp()) app->HtmlHelp(0x10000 + 33283, HH_HELP_CONTEXT);
}
