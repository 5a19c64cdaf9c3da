// The modal "Annotation Font Setup": the default colours of annotations, measurements and overlays, the
// annotation and measurement fonts, the measurement line width and the two text size factors. OK copies
// them into the user options record.
#pragma once

#include "CFont.h"
#include "CUserOptions.h"
#include "MCColorButton.h"
#include "MCDialogEx.h"
#include "MCEditDisabled.h"

class CDlgAnnotationFontSetup : public MCDialogEx
{
  public:
    CDlgAnnotationFontSetup();

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The colour chooser on one of the seven buttons; the button keeps the choice until OK.
    void OnChooseColor(MCColorButton& button);
    // The font chooser on the annotation (false) or the measurement font (true).
    void OnSelectFont(bool bMeasurement);
    void OnDeltaPos(UINT nId, NMHDR* pNMHDR, LRESULT* pResult);

    MCColorButton m_btnAnnotationColor;
    MCColorButton m_btnDistanceColor;
    MCColorButton m_btnAngleColor;
    MCColorButton m_btnROIColor;
    MCColorButton m_btnPolylineColor;
    MCColorButton m_btnCobbAngleColor;
    MCColorButton m_btnOverlayColor;
    MCEditDisabled m_editAnnotationSample;
    MCEditDisabled m_editMeasurementSample;
    MCEditDisabled m_editLineWidth;

    CString m_strAnnotationSample = u"Sample";
    CString m_strMeasurementSample = u"Sample";
    int m_nLineWidth = 0;
    int m_nAnnotationFactor = 40;
    int m_nMeasurementFactor = 50;
    CUserFont m_fontAnnotation;
    CUserFont m_fontMeasurement;
    // The sample boxes' fonts: 10 points of each block's face and style.
    CFont m_fontAnnotationSample;
    CFont m_fontMeasurementSample;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  private:
    void ShowSample(const CUserFont& font, CFont& sample, MCEditDisabled& box, CString& text);
    MCColorButton* ColorButtonOf(int nId);
};
