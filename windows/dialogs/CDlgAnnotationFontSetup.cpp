/*
 * Copies the colours, fonts, line width and size factors from the user options into its own
 * members when it opens, and writes them back only on OK, so a cancelled dialog leaves the options
 * as they were. The colour chooser, the font chooser and the spin buttons change just these
 * members. Boxes and members are kept in step by UpdateData: a handler reads the boxes first,
 * changes a member, then writes the boxes again. Without an options record the members keep their
 * initial values and OK stores nothing.
 */
#include "CDlgAnnotationFontSetup.h"

#include "CFontDialog.h"
#include "MCColorDialog.h"
#include "WinServices.h"

#include <QLineEdit>
#include <algorithm>

namespace
{
// Each colour: its button, the label beside it (a click on either chooses).
struct ColorIds
{
    int button;
    int label;
};
// Paired by index with the button array in ColorButtonOf: an entry added, removed or moved here
// needs the same change there, or a click would colour the wrong button.
constexpr ColorIds kColors[] = {{8038, 2009}, {8041, 2011}, {8040, 2010}, {8077, 2013},
                                {8078, 2015}, {8076, 2019}, {8079, 2017}};

// Both limits serve the check of typed factors and the clamp of the spin buttons, so the two ways
// of entry accept the same range.
constexpr int kMinFactor = 12;
constexpr int kMaxFactor = 80;

// The fallback of 96 keeps the divisor above zero when OnSelectFont turns pixels back into points.
int PixelsPerInch()
{
    const int ppi = CWinServices::DesktopMetrics().LogicalPixelsPerInch();
    return ppi > 0 ? ppi : 96;
}

// Cuts the name to 31 characters and zeroes the whole field first, so a terminating zero follows
// even the longest face name.
void CopyFace(const CString& face, WCHAR (&field)[LF_FACESIZE])
{
    std::fill(std::begin(field), std::end(field), u'\0');
    const CString cut = face.Left(LF_FACESIZE - 1);
    std::copy(cut.str().begin(), cut.str().end(), field);
}
} // namespace

CDlgAnnotationFontSetup::CDlgAnnotationFontSetup() : MCDialogEx(1021, nullptr, true)
{
    MapCommand(8039, [this]() { OnSelectFont(false); });
    MapCommand(8048, [this]() { OnSelectFont(true); });
    for (UINT id : {6008u, 6009u, 6010u})
        MapNotify(id, UDN_DELTAPOS, [this, id](NMHDR* p, LRESULT* r) { OnDeltaPos(id, p, r); });
}

// Returns null for an id that is neither a colour button nor its label, which is how OnCommand
// tells other clicks apart. DoDataExchange uses the result unchecked, as it passes only ids out of
// kColors.
MCColorButton* CDlgAnnotationFontSetup::ColorButtonOf(int nId)
{
    MCColorButton* const buttons[] = {&m_btnAnnotationColor, &m_btnDistanceColor, &m_btnAngleColor,
                                      &m_btnROIColor,        &m_btnPolylineColor, &m_btnCobbAngleColor,
                                      &m_btnOverlayColor};
    for (size_t i = 0; i < std::size(kColors); ++i)
        if (kColors[i].button == nId || kColors[i].label == nId) return buttons[i];
    return nullptr;
}

void CDlgAnnotationFontSetup::DoDataExchange(CDataExchange* pDX)
{
    for (const ColorIds& ids : kColors)
        DDX_Control(pDX, ids.button, *ColorButtonOf(ids.button));
    DDX_Control(pDX, 7025, m_editAnnotationSample);
    DDX_Control(pDX, 7024, m_editMeasurementSample);
    DDX_Control(pDX, 7026, m_editLineWidth);
    DDX_Text(pDX, 7025, m_strAnnotationSample);
    DDX_Text(pDX, 7024, m_strMeasurementSample);
    DDX_Text(pDX, 7026, m_nLineWidth);
    DDX_Text(pDX, 7027, m_nAnnotationFactor);
    // Has to follow the exchange of its own box directly: a failed check returns the focus to the
    // control exchanged last.
    DDV_MinMaxInt(pDX, m_nAnnotationFactor, kMinFactor, kMaxFactor);
    DDX_Text(pDX, 7028, m_nMeasurementFactor);
    DDV_MinMaxInt(pDX, m_nMeasurementFactor, kMinFactor, kMaxFactor);
}

BOOL CDlgAnnotationFontSetup::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    if (const CUserOptions* o = g_pUserOptions)
    {
        m_btnAnnotationColor.m_crColor = o->m_clrAnnotation;
        m_btnDistanceColor.m_crColor = o->m_clrDistance;
        m_btnAngleColor.m_crColor = o->m_clrAngle;
        m_btnROIColor.m_crColor = o->m_clrROI;
        m_btnPolylineColor.m_crColor = o->m_clrPolyline;
        m_btnCobbAngleColor.m_crColor = o->m_clrCobbAngle;
        m_btnOverlayColor.m_crColor = o->m_clrOverlay;
        m_fontAnnotation = o->m_fontAnnotation;
        m_fontMeasurement = o->m_fontMeasurement;
        m_nLineWidth = o->m_nLineWidth;
        m_nAnnotationFactor = o->m_nAnnotationFontFactor;
        m_nMeasurementFactor = o->m_nMeasurementFontFactor;
    }
    // Replaces the initial "Sample" texts with the face names; they reach the boxes with the
    // UpdateData(FALSE) below.
    ShowSample(m_fontAnnotation, m_fontAnnotationSample, m_editAnnotationSample, m_strAnnotationSample);
    ShowSample(m_fontMeasurement, m_fontMeasurementSample, m_editMeasurementSample, m_strMeasurementSample);
    // A factor box that loses the focus is read and checked at once.
    for (int id : {7027, 7028})
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id) ? GetDlgItem(id)->GetWidget() : nullptr))
            QObject::connect(edit, &QLineEdit::editingFinished, edit,
                             [this]()
                             {
                                 if (IsModal()) UpdateData(TRUE);
                             });
    UpdateData(FALSE);
    return TRUE;
}

void CDlgAnnotationFontSetup::ShowSample(const CUserFont& font, CFont& sample, MCEditDisabled& box,
                                         CString& text)
{
    // The CFont is reused for each choice, so the previous font must be released before a new one
    // is created in it.
    sample.DeleteObject();
    // The sample keeps a fixed size whatever height was chosen: 10 points at 96 pixels per inch
    // are 10 * 96 / 72, rounded to 13 pixels. The minus sign asks for character height, not cell
    // height.
    sample.CreateFont(-MulDiv(10, PixelsPerInch(), 72), 0, 0, 0, font.nWeight, BYTE(font.nItalic),
                      BYTE(font.nUnderline), BYTE(font.nStrikeOut), BYTE(font.nCharSet), 0, 0x20, 0, 0x16,
                      font.strFace);
    if (box.GetSafeHwnd()) box.SetFont(&sample);
    text = font.strFace;
}

BOOL CDlgAnnotationFontSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A click on a static label carries the same notification code, 0, as a button click, so this
    // one test serves both.
    if (HIWORD(wParam) == BN_CLICKED)
        if (MCColorButton* button = ColorButtonOf(LOWORD(wParam)))
        {
            OnChooseColor(*button);
            return TRUE;
        }
    return MCDialogEx::OnCommand(wParam, lParam);
}

void CDlgAnnotationFontSetup::OnChooseColor(MCColorButton& button)
{
    MCColorDialog dlg;
    // Opens the chooser on the button's present colour; a cancel returns before anything is
    // changed.
    dlg.m_cc.rgbResult = button.m_crColor;
    if (dlg.DoModal() != IDOK) return;
    button.m_crColor = dlg.GetColor();
    button.Invalidate();
    Invalidate();
}

// The font keeps its height in points while the chooser works in negative pixels. At 96 pixels per
// inch 10 points go in as -13, and -13 comes back as 9.75, rounded and made positive to 10, so
// accepting the font unchanged keeps its size.
void CDlgAnnotationFontSetup::OnSelectFont(bool bMeasurement)
{
    CUserFont& font = bMeasurement ? m_fontMeasurement : m_fontAnnotation;
    const int ppi = PixelsPerInch();
    LOGFONT lf{};
    lf.lfHeight = -MulDiv(font.nHeight, ppi, 72);
    lf.lfWeight = font.nWeight;
    lf.lfItalic = BYTE(font.nItalic);
    lf.lfUnderline = BYTE(font.nUnderline);
    lf.lfStrikeOut = BYTE(font.nStrikeOut);
    lf.lfCharSet = BYTE(font.nCharSet);
    CopyFace(font.strFace, lf.lfFaceName);
    CFontDialog dlg(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT, nullptr, this);
    if (dlg.DoModal() != IDOK) return;
    // Takes over what was typed in the boxes; the UpdateData(FALSE) at the end would otherwise
    // overwrite it with the old member values.
    UpdateData(TRUE);
    LOGFONT chosen{};
    dlg.GetCurrentFont(&chosen);
    font.nHeight = std::abs(MulDiv(chosen.lfHeight, 72, ppi));
    font.nWeight = chosen.lfWeight;
    font.nItalic = chosen.lfItalic;
    font.nUnderline = chosen.lfUnderline;
    font.nStrikeOut = chosen.lfStrikeOut;
    font.nCharSet = chosen.lfCharSet;
    font.strFace = CString(chosen.lfFaceName);
    if (bMeasurement)
        ShowSample(font, m_fontMeasurementSample, m_editMeasurementSample, m_strMeasurementSample);
    else
        ShowSample(font, m_fontAnnotationSample, m_editAnnotationSample, m_strAnnotationSample);
    UpdateData(FALSE);
}

void CDlgAnnotationFontSetup::OnDeltaPos(UINT nId, NMHDR* pNMHDR, LRESULT* pResult)
{
    // The step starts from the number now in the box, which may have been typed since the last
    // exchange.
    UpdateData(TRUE);
    const int delta = reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
    if (nId == 6008)
    {
        // A negative delta raises the value. The width stays within 1 to 3: a delta of -1 at 3
        // gives 4, which is cut back to 3.
        m_nLineWidth -= delta;
        if (m_nLineWidth > 3) m_nLineWidth = 3;
        if (m_nLineWidth <= 0) m_nLineWidth = 1;
    }
    else
    {
        int& factor = nId == 6009 ? m_nAnnotationFactor : m_nMeasurementFactor;
        // With a delta of -1 a factor of 40 becomes 41, while 80 stays at 80.
        factor = std::clamp(factor - delta, kMinFactor, kMaxFactor);
    }
    UpdateData(FALSE);
    *pResult = 0;
}

void CDlgAnnotationFontSetup::OnOK()
{
    // A factor outside its range leaves the dialog open with no option changed yet, so the record
    // never takes half of the settings.
    if (!UpdateData(TRUE)) return;
    if (CUserOptions* o = g_pUserOptions)
    {
        o->m_clrAnnotation = m_btnAnnotationColor.m_crColor;
        o->m_clrDistance = m_btnDistanceColor.m_crColor;
        o->m_clrAngle = m_btnAngleColor.m_crColor;
        o->m_clrROI = m_btnROIColor.m_crColor;
        o->m_clrPolyline = m_btnPolylineColor.m_crColor;
        o->m_clrCobbAngle = m_btnCobbAngleColor.m_crColor;
        o->m_clrOverlay = m_btnOverlayColor.m_crColor;
        o->m_fontAnnotation = m_fontAnnotation;
        o->m_fontMeasurement = m_fontMeasurement;
        o->m_nLineWidth = m_nLineWidth;
        o->m_nAnnotationFontFactor = m_nAnnotationFactor;
        o->m_nMeasurementFontFactor = m_nMeasurementFactor;
    }
    EndDialog(IDOK);
}
