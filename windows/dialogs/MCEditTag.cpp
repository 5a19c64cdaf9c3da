/*
 * Filters typing so that the box can only grow towards 1234, 1234H or 0x1234, and turns such text
 * into a number. PreTranslateMessage first normalises the character's case, then OnChar tests it
 * against the text left after removing the selection. Pasted text bypasses Accepts, so
 * ParseHexNumber makes its own checks.
 */
#include "MCEditTag.h"

#include <QGuiApplication>
#include <cstdio>

int ParseHexNumber(const CString& text)
{
    const int n = text.GetLength();
    if (n == 0) return -1;
    const bool x = n >= 2 && text[1] == u'x';
    // With the 0x prefix, fewer than four digits counts as incomplete: "0x12" gives -1, while
    // "0x1234" gives 4660.
    if (n >= 2 && n <= 5 && x) return -1;
    const char* format = "%X";
    if (n == 1)
        format = "%X";
    else if (x)
        format = "0x%X";
    else
        format = n <= 4 ? "%X" : "%XH";
    unsigned int value = 0;
    const std::string ansi = text.ToAnsi();
    if (std::sscanf(ansi.c_str(), format, &value) != 1) return -1;
    return static_cast<int>(value);
}

char16_t MCEditTag::MapTyped(char16_t c)
{
    if (c == u'X') return u'x';
    if (c >= u'a' && c <= u'f') return static_cast<char16_t>(c - 32);
    if (c == u'h') return u'H';
    return c;
}

bool MCEditTag::Accepts(const CString& text, char16_t c)
{
    const int n = text.GetLength();
    const bool x = n >= 2 && text[1] == u'x';
    const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    if (hex)
    {
        // Length alone does not decide: "1234" is full, but "0x12", also four characters, still
        // takes two digits.
        const bool complete = (n == 4 && !x) || (n == 5 && text[4] == u'H') || (n == 6 && x);
        return !complete;
    }
    if (c == u'x' || c == u'X') return text == u"0";
    if (c == u'H' || c == u'h') return n == 4 && !x;
    return false;
}

BOOL MCEditTag::PreTranslateMessage(MSG* msg)
{
    // The message is changed in place, and FALSE lets it go on to normal dispatch.
    if (msg && msg->message == WM_CHAR) msg->wParam = MapTyped(static_cast<char16_t>(msg->wParam));
    return FALSE;
}

void MCEditTag::OnChar(UINT ch, UINT, UINT)
{
    if ((QGuiApplication::keyboardModifiers() & Qt::ControlModifier) || ch == VK_BACK)
    {
        Default();
        return;
    }
    // The typed character replaces the selection; the selection is not put on the clipboard.
    int start = 0, end = 0;
    GetSel(start, end);
    CString remaining = GetWindowText();
    if (end > start) remaining.Delete(start, end - start);
    if (Accepts(remaining, static_cast<char16_t>(ch))) Default();
}
