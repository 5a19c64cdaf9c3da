/*
 * Draws a label on one line when it fits its control, otherwise broken at the spaces.
 * PreSubclassWindow switches the control to owner drawing, DrawItem then passes the window's text
 * and enabled state to DrawTextFit, and that measures the text and calls SplitWords only for one
 * that is too wide.
 */
#include "MCStatic.h"

#include "ICanvas.h"

void SplitWords(CString text, std::vector<CString>& words)
{
    while (true)
    {
        const int space = text.Find(u' ');
        // No space left and a space in front both give an empty part and end the loop, so "a  b c"
        // with two spaces yields "a " and " b c".
        const CString part = space < 0 ? CString() : text.Left(space);
        if (part.IsEmpty()) break;
        words.push_back(part + u' ');
        text = text.Mid(space + 1);
    }
    words.push_back(text);
}

void MCStatic::PreSubclassWindow()
{
    ModifyStyle(0, SS_OWNERDRAW);
}

void MCStatic::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    if (!drawItem || !drawItem->pCanvas) return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) client = drawItem->rcItem;
    DrawTextFit(*drawItem->pCanvas, client, GetWindowText(), IsWindowEnabled() != FALSE);
}

void MCStatic::DrawTextFit(ICanvas& canvas, const CRect& client, const CString& text, bool enabled)
{
    const GfxColor face = GfxColor::FromColorRef(GetSysColor(COLOR_BTNFACE));
    canvas.FillRect(client, face);
    GfxFont font;
    font.face = u"MS Shell Dlg";
    font.pointSize10 = 80;
    const GfxColor colour =
        enabled ? GfxColor{0, 0, 0} : GfxColor::FromColorRef(GetSysColor(COLOR_BTNSHADOW));
    const unsigned format = GFX_LEFT | GFX_SINGLELINE | GFX_NOPREFIX;
    const CSize size = canvas.MeasureText(text.str(), font);
    canvas.PushClip(client);
    if (size.cx <= client.Width())
    {
        // Centred in the height: 13 pixels of text in 20 start 3 down, and disabled text sits one
        // lower.
        const int top = client.top + (client.Height() - size.cy) / 2 + (enabled ? 0 : 1);
        canvas.DrawText(text.str(), CRect(client.left, top, client.right, top + size.cy), format, font,
                        colour, face);
        canvas.PopClip();
        return;
    }
    std::vector<CString> words;
    SplitWords(text, words);
    std::vector<CString> lines;
    CString line;
    for (const CString& word : words)
    {
        // The word's trailing space counts towards the width.
        if (canvas.MeasureText((line + word).str(), font).cx > client.Width())
        {
            lines.push_back(line);
            line = word;
        }
        else
            line += word;
    }
    lines.push_back(line);
    int top = client.top;
    for (const CString& l : lines)
    {
        canvas.DrawText(l.str(), CRect(client.left, top, client.right, top + size.cy), format, font, colour,
                        face);
        // Lines past the lower edge are cut by the clip.
        top += size.cy + 2;
    }
    canvas.PopClip();
}
