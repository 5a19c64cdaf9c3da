/*
 * Runs a file dialog through Qt's static pickers and keeps the chosen path, from which the file
 * name and folder are worked out on request. DoModal first offers the question to a hook shared by
 * every dialog, and turns to Qt when none is installed. The filter string is read in two ways:
 * QtFileFilter rewrites it for Qt, while FileFilterPatterns keeps the patterns as written for
 * MatchesFileFilter to test names against.
 */
#include "CFileDialog.h"

#include "CLocale.h"
#include "CWnd.h"
#include "QtConvert.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace
{
// One hook for the whole process; as a local static it is built on first use, so it can be set
// during static initialisation too.
std::function<INT_PTR(CFileDialog&)>& Hook()
{
    static std::function<INT_PTR(CFileDialog&)> hook;
    return hook;
}

} // namespace

QString QtFileFilter(const CString& filter)
{
    // Names and patterns alternate: "Zip Files|*.zip||" splits into "Zip Files", "*.zip" and two
    // empty parts. The empty pair is dropped by the name test, and a last part without a partner
    // is not read.
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
    {
        QString name = parts[i].trimmed();
        if (name.isEmpty()) continue;
        // A name that lists its patterns already ("Zip Files (*.zip)") gets the patterns once, as they
        // match here: "*.*" names every file, and "*." (no extension) can only be given as "*".
        static const QRegularExpression listed(QStringLiteral("\\s*\\([^()]*\\)$"));
        // Done before the lookup, so that the text table is asked for the bare name.
        name.remove(listed);
        // The type's name in the interface language ("Zip Files" -> "Zip-Dateien"); a caller that
        // translated its filter already passes a name no row holds, which stays as it is.
        name = QString::fromStdU16String(CLocale::LoadText(name.toStdU16String()));
        QStringList patterns;
        for (QString pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
        {
            pattern = pattern.trimmed();
            if (pattern == QStringLiteral("*.*") || pattern == QStringLiteral("*.")) pattern = QStringLiteral("*");
            // Compared after the rewriting above, so "*.*;*." yields a single "*".
            if (!pattern.isEmpty() && !patterns.contains(pattern)) patterns << pattern;
        }
        out << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

std::vector<QStringList> FileFilterPatterns(const CString& filter)
{
    // Pairs are split and nameless ones skipped just as in QtFileFilter, so the entry at an index
    // here belongs to the filter at the same index there.
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    std::vector<QStringList> out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].trimmed().isEmpty())
        {
            QStringList patterns;
            for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
                patterns << pattern.trimmed();
            // "*." is not turned into "*" here, because MatchesFileFilter gives the two different
            // meanings.
            out.push_back(patterns);
        }
    return out;
}

bool MatchesFileFilter(const QStringList& patterns, const QString& fileName)
{
    for (const QString& pattern : patterns)
    {
        // Tested apart from the wildcards, since "*.*" taken literally needs a dot and would
        // refuse "README".
        if (pattern == QStringLiteral("*.*") || pattern == QStringLiteral("*")) return true;
        if (pattern == QStringLiteral("*."))
        {
            if (!fileName.contains(QLatin1Char('.'))) return true;
            continue;
        }
        // The converted expression is anchored at both ends: "*.zip" takes "A.ZIP" but not
        // "a.zip.bak".
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(fileName).hasMatch()) return true;
    }
    // An empty pattern list ends here too, so it matches nothing.
    return false;
}

// The default extension and the flags are accepted for the callers' sake but not kept. A null
// filter or file name becomes an empty string.
CFileDialog::CFileDialog(BOOL bOpen, LPCTSTR, LPCTSTR fileName, DWORD, LPCTSTR filter, CWnd* pParent)
    : m_bOpenFileDialog(bOpen), m_strFilter(filter ? filter : u""), m_pParent(pParent),
      m_strPathName(fileName ? fileName : u"")
{
}

void CFileDialog::SetAnswerHook(std::function<INT_PTR(CFileDialog&)> hook)
{
    // An empty function takes the hook away again, and DoModal then shows the real dialog.
    Hook() = std::move(hook);
}

bool CFileDialog::AnswerByHook(INT_PTR& result)
{
    if (!Hook()) return false;
    // The hook receives the dialog itself, so it can read the title and filter and set the path.
    result = Hook()(*this);
    return true;
}

INT_PTR CFileDialog::DoModal()
{
    if (INT_PTR answer = IDCANCEL; AnswerByHook(answer)) return answer;
    QWidget* parent = m_pParent ? m_pParent->GetWidget() : nullptr;
    // The initial folder wins over a preset path when both are given.
    const QString start =
        m_strInitialFolder.IsEmpty() ? ToQString(m_strPathName) : ToQString(m_strInitialFolder);
    const QString chosen =
        m_bOpenFileDialog
            ? QFileDialog::getOpenFileName(parent, ToQString(m_strTitle), start, QtFileFilter(m_strFilter))
            : QFileDialog::getSaveFileName(parent, ToQString(m_strTitle), start, QtFileFilter(m_strFilter));
    // Qt reports a cancelled dialog as an empty string; the earlier path is left as it was.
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
    // For "/maps/a.zip" this is "/maps"; a relative path is resolved against the current
    // directory.
    return FromQString(QFileInfo(ToQString(m_strPathName)).absolutePath());
}
