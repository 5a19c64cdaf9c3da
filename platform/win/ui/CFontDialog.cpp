/*
 * Hands a LOGFONT to the font-chooser service and takes the answer back on OK. The chooser works
 * on a local copy, so cancelling changes neither the caller's structure nor m_lf.
 */
#include "CFontDialog.h"

#include "WinServices.h"

CFontDialog::CFontDialog(const LOGFONT* lplfInitial, DWORD dwFlags, CDC*, CWnd* pParentWnd) : m_pParent(pParentWnd)
{
    m_cf.Flags = dwFlags;
    // Points into this very object, which a copied dialog would still refer to.
    m_cf.lpLogFont = &m_lf;
    if (lplfInitial)
    {
        m_lf = *lplfInitial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
}

INT_PTR CFontDialog::DoModal()
{
    LOGFONT* target = m_cf.lpLogFont ? m_cf.lpLogFont : &m_lf;
    LOGFONT font = *target;
    // The face name is a fixed field: whatever the caller wrote, it ends inside it.
    font.lfFaceName[LF_FACESIZE - 1] = 0;
    const int pixelsPerInch = CWinServices::DesktopMetrics().LogicalPixelsPerInch();
    const int result = CWinServices::FontChooser().Choose(m_pParent, font, m_cf.Flags, pixelsPerInch);
    if (result != IDOK) return IDCANCEL;
    font.lfFaceName[LF_FACESIZE - 1] = 0;
    *target = font;
    // The getters read m_lf, so it must follow when the caller pointed lpLogFont elsewhere.
    if (target != &m_lf) m_lf = font;
    const int height = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
    // 720 is 72 points to the inch in tenths: a height of -16 at 96 pixels per inch gives 120, or
    // 12 points.
    m_cf.iPointSize = pixelsPerInch > 0 ? MulDiv(height, 720, pixelsPerInch) : 0;
    return IDOK;
}

void CFontDialog::GetCurrentFont(LOGFONT* lplf) const
{
    if (lplf) *lplf = m_lf;
}
