// Edits the pixel description of a data set as one consistent set (bits allocated, stored and high bit,
// samples, photometric interpretation, pixel representation, planar configuration) from lists that follow
// one another; the owner fills the values before and writes them back after OK.
#pragma once

#include "CComboBox.h"
#include "CEdit.h"
#include "MCDialogEx.h"
#include "PixelModuleChoices.h"

class MCDlgPixelModule : public MCDialogEx
{
  public:
    explicit MCDlgPixelModule(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    CEdit m_editHighBit;
    CComboBox m_comboSamples, m_comboPlanar, m_comboRepresentation, m_comboPhotometric, m_comboBitsStored,
        m_comboBitsAllocated;

    // The values the owner sets before DoModal and reads after IDOK; the lists' state lives beside them.
    PixelModuleChoices m_choices;
    int& m_nBitsAllocated = m_choices.m_nBitsAllocated;
    int& m_nBitsStored = m_choices.m_nBitsStored;
    int& m_nHighBit = m_choices.m_nHighBit;
    int& m_nSamplesPerPixel = m_choices.m_nSamplesPerPixel;
    int& m_nPixelRepresentation = m_choices.m_nPixelRepresentation;
    int& m_nPlanarConfiguration = m_choices.m_nPlanarConfiguration;
    CString m_strPhotometric;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  private:
    // Takes the lists' selections, runs one handler of the choices and shows the result.
    void Run(void (PixelModuleChoices::*handler)());
    void Show();
};
