// The entry of a text annotation: its text (typed or taken from a header element, which links it to
// that element), font, colour and whether it goes on every frame of the frame range. It builds one
// annotation for its caller and changes no frame itself.
#pragma once

#include "CAnnotation.h"
#include "CButton.h"
#include "CEdit.h"
#include "CFont.h"
#include "MCDialogEx.h"

#include <functional>

class CDicomDoc;
class CDicomFile;
class CDicomSeries;

// The font chooser's description of an annotation's font: face, weight, italic and underline, at the
// given height in device units; every other field 0.
LOGFONT AnnotationLogFont(const CAnnotation& annotation, int nHeight);
// Face, weight, italic and underline chosen in the font chooser, onto the annotation's font.
void TakeChosenFont(CAnnotation& annotation, const LOGFONT& font);
// The screen's logical pixels per inch, 96 when the system does not say.
int ScreenPixelsPerInch();

class CDlgAddAnnotation : public MCDialogEx
{
  public:
    static constexpr UINT kTemplate = 1009;
    static constexpr UINT kHelpContext = 0x20000 + kTemplate;
    static constexpr int kMaxText = 64;

    // nFontSize is the text size in points.
    CDlgAddAnnotation(CDicomDoc* pDoc, CDicomSeries* pSeries, int nFontSize);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnFont();
    void OnFromHeader();
    void OnColor();
    void OnApplyToRange();
    void OnHelp();

    CString m_strText;
    BOOL m_bApplyToRange = FALSE;
    CAnnotation m_annotation;
    // The font handed to the chooser; after a choice its height is the size in points.
    LOGFONT m_logFont{};
    CDicomDoc* m_pDoc;
    CDicomSeries* m_pSeries;
    CString m_strTitle;
    // The element picker of "From Header...": in, the element to preselect (-1 none); out, the picked
    // element and its value text; true on OK. Without one the button does nothing.
    std::function<bool(CDicomSeries* pSeries, UINT nHelpContext, int& nGroup, int& nElement,
                       CString& strValue)>
        m_fnPickFromHeader;

    CEdit m_editText;
    CButton m_checkApplyToRange;
    CButton m_btnFromHeader;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  private:
    // The data set the text is encoded for: the active frame's file, else the series' first; null
    // without a series or file.
    CDicomFile* GetHeader() const;
    // The text as the annotation keeps it; false when the header's character set cannot hold it.
    bool EncodeText(const CString& text, CStringA& encoded) const;
    void FocusText(bool bSelectAll);
};
