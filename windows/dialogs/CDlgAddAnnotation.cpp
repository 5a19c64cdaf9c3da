#include "CDlgAddAnnotation.h"

#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "FrontEndServices.h"
#include "CFontDialog.h"
#include "CWinApp.h"
#include "DialogText.h"
#include "DicomUnicode.h"
#include "MCColorDialog.h"
#include "MCImage.h"
#include "WinServices.h"
#include "Windows1252.h"

#include <algorithm>
#include <cstdlib>

#include <deque>
#include <memory>

namespace
{
constexpr int kEditText = 7008;
constexpr int kApplyToRange = 6503;
constexpr int kFont = 8009;
constexpr int kFromHeader = 8010;
constexpr int kColor = 8011;
constexpr int kHelp = 8000;

// Copies of the header elements that annotations are linked to. An annotation only points at its
// element, and copies of it on many frames share that pointer, so the copies live as long as the program.
std::deque<std::unique_ptr<CDicomTag>>& LinkedElements()
{
    static std::deque<std::unique_ptr<CDicomTag>> elements;
    return elements;
}

// The system code page of the Windows viewer: texts of series without a header are kept in it.
CString FromAnsi(const char* text)
{
    return CString(Windows1252::Decode(text ? text : "").c_str());
}
} // namespace

LOGFONT AnnotationLogFont(const CAnnotation& annotation, int nHeight)
{
    LOGFONT lf{};
    lf.lfHeight = nHeight;
    lf.lfWeight = annotation.GetFontWeight();
    lf.lfItalic = annotation.GetItalics() ? 1 : 0;
    lf.lfUnderline = annotation.GetUnderline() ? 1 : 0;
    // Face names are kept as UTF-8 in the annotation and cut to the chooser's fixed field.
    const char* face = annotation.GetFontName();
    const CString name = CString::FromUtf8(face ? face : "").Left(LF_FACESIZE - 1);
    std::copy(name.str().begin(), name.str().end(), lf.lfFaceName);
    return lf;
}

void TakeChosenFont(CAnnotation& annotation, const LOGFONT& font)
{
    WCHAR face[LF_FACESIZE] = {};
    std::copy(std::begin(font.lfFaceName), std::end(font.lfFaceName) - 1, face);
    annotation.SetFontName(CString(face).ToUtf8().c_str());
    annotation.SetFontWeight(font.lfWeight);
    annotation.SetItalics(font.lfItalic != 0);
    annotation.SetUnderline(font.lfUnderline != 0);
}

int ScreenPixelsPerInch()
{
    const int ppi = CWinServices::DesktopMetrics().LogicalPixelsPerInch();
    return ppi > 0 ? ppi : 96;
}

CDlgAddAnnotation::CDlgAddAnnotation(CDicomDoc* pDoc, CDicomSeries* pSeries, int nFontSize)
    : MCDialogEx(kTemplate, nullptr, true), m_annotation(_MANNOTATION::TEXT), m_pDoc(pDoc),
      m_pSeries(pSeries), m_strTitle(u"Add Annotation")
{
    m_annotation.SetFontSize(nFontSize);
    // The user's annotation font and colour, as the front end hands them to the core.
    const _MFONT font = GetAnnotationFont();
    m_annotation.SetFontName(font.lfFaceName);
    m_annotation.SetColor(_MRGBQUAD::FromOptionColor(static_cast<uint32_t>(GetAnnotationColor())));
    m_annotation.SetFontWeight(font.nWeight <= 400 ? 400 : 800);
    m_annotation.SetItalics(font.bItalics);
    m_annotation.SetUnderline(font.bUnderline);
    m_logFont = AnnotationLogFont(m_annotation, nFontSize);
    CDicomFrame* pFrame = m_pSeries ? m_pSeries->GetFrame() : nullptr;
    if (MCImage* pImage = pFrame && pFrame->HasImage() ? pFrame->GetImage() : nullptr)
        m_annotation.SetParentRect(
            CRect(0, 0, static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight())));
}

CDicomFile* CDlgAddAnnotation::GetHeader() const
{
    if (!m_pSeries) return nullptr;
    if (CDicomFrame* pFrame = m_pSeries->GetFrame()) return pFrame->GetDicomFile();
    return m_pSeries->GetDicomFile(0ul);
}

bool CDlgAddAnnotation::EncodeText(const CString& text, CStringA& encoded) const
{
    if (CDicomFile* pHeader = GetHeader())
    {
        std::unique_ptr<char[]> bytes = UnicodeToDicomString(text, pHeader->GetCodePageString());
        if (!bytes) return false;
        encoded = CStringA(bytes.get());
        return true;
    }
    encoded = CStringA(Windows1252::Encode(text.str()).c_str());
    return true;
}

void CDlgAddAnnotation::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, kEditText, m_editText);
    DDX_Control(pDX, kApplyToRange, m_checkApplyToRange);
    DDX_Control(pDX, kFromHeader, m_btnFromHeader);
    DDX_Text(pDX, kEditText, m_strText);
    DDX_Check(pDX, kApplyToRange, m_bApplyToRange);
}

void CDlgAddAnnotation::FocusText(bool bSelectAll)
{
    if (bSelectAll && !m_strText.IsEmpty()) m_editText.SetSel(0, -1);
    m_editText.SetFocus();
}

BOOL CDlgAddAnnotation::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    SetTitle(DialogText::Load(m_strTitle));
    m_editText.SetLimitText(kMaxText);

    CDicomFile* pHeader = GetHeader();
    const char* text = m_annotation.GetText();
    m_strText = pHeader ? DicomStringToUnicode(CStringA(text ? text : ""), pHeader->GetCodePageString())
                        : FromAnsi(text);
    UpdateData(FALSE);
    if (!m_strText.IsEmpty()) m_editText.SetSel(0, -1);

    const bool bFrames = m_pSeries && m_pSeries->GetFrameCount() > 1;
    m_checkApplyToRange.EnableWindow(bFrames);
    m_bApplyToRange = bFrames && m_pDoc && m_pDoc->m_bApplyAnnotationsToRange;
    UpdateData(FALSE);

    m_btnFromHeader.EnableWindow(m_pSeries && m_pSeries->GetDicomFileCount() > 0);
    m_editText.SetFocus();
    return FALSE;
}

BOOL CDlgAddAnnotation::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED)
    {
        switch (LOWORD(wParam))
        {
        case kFont:
            OnFont();
            return TRUE;
        case kFromHeader:
            OnFromHeader();
            return TRUE;
        case kColor:
            OnColor();
            return TRUE;
        case kApplyToRange:
            OnApplyToRange();
            return TRUE;
        case kHelp:
            OnHelp();
            return TRUE;
        default:
            break;
        }
    }
    return MCDialogEx::OnCommand(wParam, lParam);
}

void CDlgAddAnnotation::OnFont()
{
    // The chooser starts from the annotation as it now is: the caller may have put an annotation of its
    // own into the dialog after construction (editing), with another face and size.
    const int ppi = ScreenPixelsPerInch();
    m_logFont = AnnotationLogFont(m_annotation, -MulDiv(m_annotation.GetFontSize(), ppi, 72));
    CFontDialog dlg(&m_logFont, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT, nullptr, this);
    if (dlg.DoModal() == IDOK)
    {
        dlg.GetCurrentFont(&m_logFont);
        const int nSize = std::abs(MulDiv(m_logFont.lfHeight, 72, ppi));
        m_logFont.lfHeight = nSize;
        m_annotation.SetFontSize(nSize);
        // The weight as chosen: the 400/800 rounding applies to the option font only.
        TakeChosenFont(m_annotation, m_logFont);
    }
    FocusText(false);
}

void CDlgAddAnnotation::OnColor()
{
    const _MRGBQUAD c = m_annotation.GetColor();
    MCColorDialog dlg;
    dlg.m_cc.rgbResult = RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
    if (dlg.DoModal() != IDOK) return;
    const COLORREF chosen = dlg.GetColor();
    m_annotation.SetColor(_MRGBQUAD{static_cast<uint8_t>(chosen >> 16), static_cast<uint8_t>(chosen >> 8),
                                    static_cast<uint8_t>(chosen), 0});
}

void CDlgAddAnnotation::OnApplyToRange()
{
    m_bApplyToRange = !m_bApplyToRange;
}

void CDlgAddAnnotation::OnFromHeader()
{
    if (!m_pSeries) return;
    CDicomFile* pHeader = GetHeader();
    int nGroup = -1, nElement = -1;
    if (pHeader && m_annotation.IsConnectedWithTag())
    {
        nGroup = m_annotation.GetTag()->GetGroup();
        nElement = m_annotation.GetTag()->GetElement();
    }
    CString strValue;
    if (!m_fnPickFromHeader || !m_fnPickFromHeader(m_pSeries, kHelpContext, nGroup, nElement, strValue) ||
        strValue.IsEmpty())
    {
        FocusText(false);
        return;
    }
    m_strText = strValue.Left(kMaxText);
    CStringA encoded;
    if (EncodeText(m_strText, encoded)) m_annotation.SetText(encoded.GetString());
    // The text now comes from the picked element: a link to an element picked before would show that
    // element's value again, so it goes whether or not the new one can be linked.
    m_annotation.SetTag(nullptr);
    if (pHeader && nGroup >= 0 && nElement >= 0 &&
        CDicomTag::CanChange(static_cast<unsigned short>(nGroup), static_cast<unsigned short>(nElement)))
    {
        if (CDicomTag* pElement = pHeader->GetTag(nGroup, nElement))
        {
            LinkedElements().push_back(std::make_unique<CDicomTag>(*pElement));
            m_annotation.SetTag(LinkedElements().back().get());
        }
    }
    UpdateData(FALSE);
    FocusText(true);
}

void CDlgAddAnnotation::OnOK()
{
    if (!UpdateData(TRUE)) return;
    CStringA encoded;
    if (!EncodeText(m_strText, encoded))
    {
        // Ending with OK here would keep the old text while the user believes the new one was taken.
        MessageBox(
            DialogText::Load(CString(u"The text contains characters that the file's character set cannot "
                                     u"hold. Please change the text.")),
            nullptr, MB_OK | MB_ICONWARNING);
        FocusText(true);
        return;
    }
    m_annotation.SetText(encoded.GetString());
    CDialogEx::OnOK();
}

void CDlgAddAnnotation::OnHelp()
{
    if (CWinApp* pApp = AfxGetApp()) pApp->HtmlHelp(kHelpContext, HH_HELP_CONTEXT);
}
