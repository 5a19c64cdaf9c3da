#include "COverwriteQuestion.h"

#include "MCDlgQuestion.h"

#include <sys/stat.h>

bool COverwriteQuestion::MayWrite(const CString& strPath)
{
    struct stat st
    {
    };
    if (lstat(strPath.ToUtf8().c_str(), &st) != 0) return true;
    if (m_bYesToAll) return true;
    if (m_bNoToAll) return false;
    MCDlgQuestion dlg;
    // The question has no entry in the translation tables: it is shown as written.
    dlg.m_strQuestion.Format(u"Overwrite the existing file\n%s?\n", strPath.GetString());
    dlg.m_bYes = dlg.m_bYesToAll = 0;
    dlg.m_bNo = 1;
    dlg.DoModal();
    m_bYesToAll = dlg.m_bYesToAll != 0;
    m_bNoToAll = dlg.m_bNoToAll != 0;
    return dlg.m_bYes != 0;
}
