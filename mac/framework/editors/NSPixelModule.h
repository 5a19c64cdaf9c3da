// Edits how a data set's pixels are stored: bits allocated, bits stored, high bit, samples per pixel,
// photometric interpretation, pixel representation and planar configuration, each chosen from a list
// that the earlier choices rebuild (PixelModuleLists), so only consistent descriptions can be chosen.
#pragma once

#include "NSWindowController.h"
#include "TagSpecialPanels.h"

// The caller sets the nFile / strFile values of PixelModuleLists before the window loads and reads them
// back after a modal result of 1.
class NSPixelModule : public NSWindowController, public PixelModuleLists
{
  public:
    explicit NSPixelModule(NSString nibName = QStringLiteral("NSPixelModule"));
    // 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    void onComboBitsAllocated();
    void onComboBitsStored();
    void onComboSamplesPerPixel();
    // These choices take effect when OK reads them.
    void onTextFieldHighBit() {}
    void onComboPhotometricInterpretation() {}
    void onComboPixelRepresentation() {}
    void onComboPlanarConfiguration() {}
    void onButtonHelp();
    void onButtonCancel();
    // Reads the choices into the nFile / strFile values and closes with 1; a list left without a choice
    // is named in a prompt instead and the panel stays open.
    void onButtonOK();

    long closeCode = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void ShowLists();
};
