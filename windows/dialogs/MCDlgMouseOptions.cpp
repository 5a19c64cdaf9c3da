#include "MCDlgMouseOptions.h"

#include "CMouseOptions.h"
#include "CWinApp.h"
#include "DialogText.h"

#include <QAbstractButton>

#include <algorithm>
#include <string>

namespace
{
// The radio buttons of the two wheel groups, in action order.
constexpr int kMainScrollButtons[] = {3168, 3170, 3172};
constexpr int kOtherScrollButtons[] = {3169, 3171, 3173};

void ExchangeRadios(CDataExchange* pDX, const int (&ids)[3], int& value)
{
    for (int i = 0; i < 3; ++i)
    {
        auto* button = qobject_cast<QAbstractButton*>(pDX->PrepareCtrl(ids[i]));
        if (!button) continue;
        if (pDX->m_bSaveAndValidate)
        {
            if (button->isChecked()) value = i;
        }
        else
            button->setChecked(value == i);
    }
}

template <size_t N> bool IsOneOf(int id, const int (&ids)[N])
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}
} // namespace

MCDlgMouseOptions::MCDlgMouseOptions(CWnd* parent) : MCDialogEx(4456, parent, true)
{
    MapNotify(3604, NM_RELEASEDCAPTURE,
              [this](NMHDR*, LRESULT* pResult)
              {
                  m_nSensitivity = m_sliderSensitivity.GetPos();
                  ShowSensitivity();
                  *pResult = 0;
              });
    MapNotify(3667, UDN_DELTAPOS,
              [this](NMHDR* pNMHDR, LRESULT* pResult)
              {
                  UpdateData(TRUE);
                  // The upper arrow's delta is negative: it raises the value.
                  m_nSensitivity =
                      std::clamp(m_nSensitivity - reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta, 1, 100);
                  m_sliderSensitivity.SetPos(m_nSensitivity);
                  ShowSensitivity();
                  *pResult = 0;
              });
}

void MCDlgMouseOptions::Load(const CMouseOptions& options)
{
    for (int i = 0; i < 3; ++i)
    {
        m_nMiddleTools[i] = options.m_nMiddleTool[i];
        m_nRightTools[i] = options.m_nRightTool[i];
        m_nMiddleScrolls[i] = options.m_nMiddleScrollSet[i];
    }
    m_nMainTool = 0;
    m_nMiddleTool = m_nMiddleTools[0];
    m_nRightTool = m_nRightTools[0];
    m_nMiddleScroll = m_nMiddleScrolls[0];
    m_nOtherScroll = options.m_nMiddleScroll;
    m_nSensitivity = options.m_nMouseSensitivity;
}

void MCDlgMouseOptions::Store(CMouseOptions& options) const
{
    for (int i = 0; i < 3; ++i)
    {
        options.m_nMiddleTool[i] = m_nMiddleTools[i];
        options.m_nRightTool[i] = m_nRightTools[i];
        options.m_nMiddleScrollSet[i] = m_nMiddleScrolls[i];
    }
    options.m_nMiddleScroll = m_nOtherScroll;
    options.m_nMouseSensitivity = m_nSensitivity;
}

void MCDlgMouseOptions::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 3604, m_sliderSensitivity);
    DDX_Control(pDX, 3070, m_comboMainTool);
    DDX_Control(pDX, 3071, m_comboMiddleTool);
    DDX_Control(pDX, 3072, m_comboRightTool);
    DDX_CBIndex(pDX, 3070, m_nMainTool);
    DDX_CBIndex(pDX, 3071, m_nMiddleTool);
    DDX_CBIndex(pDX, 3072, m_nRightTool);
    ExchangeRadios(pDX, kMainScrollButtons, m_nMiddleScroll);
    ExchangeRadios(pDX, kOtherScrollButtons, m_nOtherScroll);
    DDX_Text(pDX, 2770, m_nSensitivity);
}

BOOL MCDlgMouseOptions::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    // The lists' entries, in code order.
    m_comboMainTool.ResetContent();
    for (const char16_t* text : {u"Pan Hand", u"Level-Window", u"Zoom Tool"})
        m_comboMainTool.AddString(DialogText::Load(text));
    for (CComboBox* combo : {&m_comboMiddleTool, &m_comboRightTool})
    {
        combo->ResetContent();
        for (const char16_t* text : {u"Pan Hand", u"Level-Window", u"Zoom In/Out", u"Zoom Window",
                                     u"Dynamic Zoom", u"Frame Browser"})
            combo->AddString(DialogText::Load(text));
    }
    UpdateData(FALSE);
    OnMainToolChanged();
    m_sliderSensitivity.SetPos(0);
    m_sliderSensitivity.SetRange(1, 100, FALSE);
    m_sliderSensitivity.SetPos(m_nSensitivity);
    return TRUE;
}

void MCDlgMouseOptions::OnMainToolChanged()
{
    m_nMiddleTools[m_nMainTool] = m_nMiddleTool;
    m_nRightTools[m_nMainTool] = m_nRightTool;
    m_nMiddleScrolls[m_nMainTool] = m_nMiddleScroll;
    UpdateData(TRUE);
    m_nMainTool = std::clamp(m_nMainTool, 0, 2);
    m_nMiddleTool = m_nMiddleTools[m_nMainTool];
    m_nRightTool = m_nRightTools[m_nMainTool];
    m_nMiddleScroll = m_nMiddleScrolls[m_nMainTool];
    UpdateData(FALSE);
}

void MCDlgMouseOptions::ShowSensitivity()
{
    SetDlgItemText(2770, CString::FromUtf8(std::to_string(m_nSensitivity)));
}

BOOL MCDlgMouseOptions::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == CBN_SELCHANGE && id == 3070)
        OnMainToolChanged();
    else if (code == CBN_SELCHANGE && (id == 3071 || id == 3072))
    {
        UpdateData(TRUE);
        m_nMiddleTools[m_nMainTool] = m_nMiddleTool;
        m_nRightTools[m_nMainTool] = m_nRightTool;
    }
    else if (code == BN_CLICKED && IsOneOf(id, kMainScrollButtons))
    {
        UpdateData(TRUE);
        m_nMiddleScrolls[m_nMainTool] = m_nMiddleScroll;
    }
    else if (code == BN_CLICKED && IsOneOf(id, kOtherScrollButtons))
        UpdateData(TRUE);
    else if (code == BN_CLICKED && id == 3361)
    {
        if (CWinApp* app = AfxGetApp()) app->HtmlHelp(static_cast<UINT_PTR>(m_nHelpContext), HH_HELP_CONTEXT);
    }
    else
        return MCDialogEx::OnCommand(wParam, lParam);
    return TRUE;
}

void MCDlgMouseOptions::OnHScroll(UINT, UINT, CWnd*)
{
    m_nSensitivity = m_sliderSensitivity.GetPos();
    ShowSensitivity();
}

void MCDlgMouseOptions::OnOK()
{
    if (!UpdateData(TRUE)) return;
    m_nMiddleTools[m_nMainTool] = m_nMiddleTool;
    m_nRightTools[m_nMainTool] = m_nRightTool;
    m_nMiddleScrolls[m_nMainTool] = m_nMiddleScroll;
    EndDialog(IDOK);
}
