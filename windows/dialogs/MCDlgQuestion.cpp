/*
 * Each of the four buttons ends the dialog through Answer, which sets all four flags together so
 * that none is left over from an earlier answer.
 */
#include "MCDlgQuestion.h"

#include "CWinApp.h"

MCDlgQuestion::MCDlgQuestion() : MCDialogEx(4448, nullptr, true)
{
    MapCommand(IDOK, [this]() { Answer(1, 0, 0, 0, IDOK); });
    // An answer for all also sets the plain flag, so a caller can test m_bYes alone for the
    // current item.
    MapCommand(2400, [this]() { Answer(1, 1, 0, 0, IDOK); });
    MapCommand(IDCANCEL, [this]() { Answer(0, 0, 1, 0, IDCANCEL); });
    MapCommand(2401, [this]() { Answer(0, 0, 1, 1, IDCANCEL); });
}

BOOL MCDlgQuestion::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    SetTitle(g_strAppTitle);
    return TRUE;
}

void MCDlgQuestion::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, 3112, m_strQuestion);
}

void MCDlgQuestion::Answer(int yes, int yesToAll, int no, int noToAll, int result)
{
    m_bYes = yes;
    m_bYesToAll = yesToAll;
    m_bNo = no;
    m_bNoToAll = noToAll;
    EndDialog(result);
}
