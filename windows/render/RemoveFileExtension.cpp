#include "RemoveFileExtension.h"

#include "GetFileNameFromPath.h"

namespace
{
// The leading integer of the text as the C runtime reads one (white space, a sign, digits); nothing read
// gives 0. The texts here are at most 4 characters, so no overflow.
long LeadingInteger(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) bNegative = text[i++] == u'-';
    long nValue = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        nValue = nValue * 10 + (text[i] - u'0');
    return bNegative ? -nValue : nValue;
}
} // namespace

CString RemoveFileExtension(const CString& strPath)
{
    const CString strName = GetFileNameFromPath(strPath);
    const std::u16string& name = strName.str();
    const size_t nDot = name.rfind(u'.');
    if (nDot == std::u16string::npos) return strName;
    const std::u16string_view ext = std::u16string_view(name).substr(nDot + 1);
    if (ext.empty() || LeadingInteger(ext) > 0 || (ext.size() != 3 && ext.size() != 4)) return strName;
    // A negative number is an ending of its own too (file.-12 keeps it).
    if (LeadingInteger(ext) != 0) return strName;
    return CString(name.substr(0, nDot));
}
