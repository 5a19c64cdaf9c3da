// A yes/no question that may repeat for many items, with answers for this item or for all of them.
#pragma once

#include "MCDialogEx.h"

class MCDlgQuestion : public MCDialogEx
{
  public:
    MCDlgQuestion();
    BOOL OnInitDialog() override;

    CString m_strQuestion;
    int m_bYes = 0;
    int m_bYesToAll = 0;
    int m_bNo = 1;
    int m_bNoToAll = 0;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;

  private:
    void Answer(int yes, int yesToAll, int no, int noToAll, int result);
};
