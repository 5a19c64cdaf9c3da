// The system font chooser over a LOGFONT, run through the font-chooser service.
#pragma once

#include "CFont.h"
#include "CString.h"
#include "CWnd.h"

// Flags of the chooser.
constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_EFFECTS = 0x00000100;

struct CHOOSEFONT
{
    LOGFONT* lpLogFont = nullptr;
    DWORD Flags = 0;
    int iPointSize = 0; // tenths of a point, set on OK
};

class CDC;

class CFontDialog
{
  public:
    // The initial font, when given, is copied and the chooser starts from it.
    explicit CFontDialog(const LOGFONT* lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                         CDC* pdcPrinter = nullptr, CWnd* pParentWnd = nullptr);
    virtual ~CFontDialog() = default;
    CFontDialog(const CFontDialog&) = delete;
    CFontDialog& operator=(const CFontDialog&) = delete;

    // IDOK with the chosen font in m_lf (and in the caller's LOGFONT the flags point at), or IDCANCEL.
    virtual INT_PTR DoModal();

    void GetCurrentFont(LOGFONT* lplf) const;
    CString GetFaceName() const { return CString(m_lf.lfFaceName); }
    int GetSize() const { return m_cf.iPointSize; }
    int GetWeight() const { return m_lf.lfWeight; }
    BOOL IsBold() const { return m_lf.lfWeight >= 600; }
    BOOL IsItalic() const { return m_lf.lfItalic ? TRUE : FALSE; }
    BOOL IsUnderline() const { return m_lf.lfUnderline ? TRUE : FALSE; }
    BOOL IsStrikeOut() const { return m_lf.lfStrikeOut ? TRUE : FALSE; }

    CHOOSEFONT m_cf;
    LOGFONT m_lf{};

  private:
    CWnd* m_pParent;
};
