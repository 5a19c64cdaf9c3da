#include "CFileDialog.h"

#include "CWnd.h"
#include "QtConvert.h"

#include <QFileDialog>
#include <QFileInfo>

namespace
{
std::function<INT_PTR(CFileDialog&)>& Hook()
{
    static std::function<INT_PTR(CFileDialog&)> hook;
    return hook;
}

} // namespace

QString QtFileFilter(const CString& filter)
{
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            out << parts[i].trimmed() + QStringLiteral(" (") +
                       QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
    return out.join(QStringLiteral(";;"));
}

CFileDialog::CFileDialog(BOOL bOpen, LPCTSTR, LPCTSTR fileName, DWORD, LPCTSTR filter, CWnd* pParent)
    : m_bOpenFileDialog(bOpen), m_strFilter(filter ? filter : u""), m_pParent(pParent),
      m_strPathName(fileName ? fileName : u"")
{
}

void CFileDialog::SetAnswerHook(std::function<INT_PTR(CFileDialog&)> hook)
{
    Hook() = std::move(hook);
}

bool CFileDialog::AnswerByHook(INT_PTR& result)
{
    if (!Hook()) return false;
    result = Hook()(*this);
    return true;
}

INT_PTR CFileDialog::DoModal()
{
    if (INT_PTR answer = IDCANCEL; AnswerByHook(answer)) return answer;
    QWidget* parent = m_pParent ? m_pParent->GetWidget() : nullptr;
    const QString start =
        m_strInitialFolder.IsEmpty() ? ToQString(m_strPathName) : ToQString(m_strInitialFolder);
    const QString chosen =
        m_bOpenFileDialog
            ? QFileDialog::getOpenFileName(parent, ToQString(m_strTitle), start, QtFileFilter(m_strFilter))
            : QFileDialog::getSaveFileName(parent, ToQString(m_strTitle), start, QtFileFilter(m_strFilter));
    if (chosen.isEmpty()) return IDCANCEL;
    m_strPathName = FromQString(chosen);
    return IDOK;
}

CString CFileDialog::GetFileName() const
{
    return FromQString(QFileInfo(ToQString(m_strPathName)).fileName());
}

CString CFileDialog::GetFolderPath() const
{
    return FromQString(QFileInfo(ToQString(m_strPathName)).absolutePath());
}
