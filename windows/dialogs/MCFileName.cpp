#include "MCFileName.h"

namespace
{
// Where the extension starts in a name: its last dot, unless that is the name's first character.
int ExtensionStart(const CString& name)
{
    const int dot = name.ReverseFind(u'.');
    return dot > 0 ? dot : -1;
}
} // namespace

MCFileName::MCFileName(const CString& path) : m_strPath(path) {}

CString MCFileName::GetFileName() const
{
    const int slash = m_strPath.ReverseFind(u'/');
    return slash < 0 ? m_strPath : m_strPath.Mid(slash + 1);
}

CString MCFileName::GetTitle() const
{
    const CString name = GetFileName();
    const int dot = ExtensionStart(name);
    return dot < 0 ? name : name.Left(dot);
}

CString MCFileName::GetExtension() const
{
    const CString name = GetFileName();
    const int dot = ExtensionStart(name);
    return dot < 0 ? CString() : name.Mid(dot);
}
