// The calibration panel: pixel spacing X and Y and slice thickness in millimetres, with "From Header"
// bringing back the values the file held when it was read. The panel changes no data; its caller
// applies the values (applyToSeries does it the one way every caller shares).
#pragma once

#include "NSNotification.h"
#include "NSWindowController.h"

#include <memory>

class CDicomSeries;
class NSNumberFormatter;
class NSTextField;

class NSPixelSpacing : public NSWindowController, public NSTextFieldDelegate
{
  public:
    explicit NSPixelSpacing(NSString nibName = QStringLiteral("NSPixelSpacing"));

    // Runs the window modally: 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    // The whole calibration step on the series' active frame: the panel opens on its values and, after
    // OK, they are written into every file of a series of DICOM files. True when values were written;
    // nothing happens without an active frame.
    static bool applyToSeries(CDicomSeries* series);

    void enableButton();
    void onTextFieldPixelSpacingX();
    void onTextFieldPixelSpacingY();
    void onTextFieldSliceThickness();
    void onButtonFromHeader();
    void onButtonOK();
    void onButtonCancel();
    void onButtonHelp();
    // Leaving an edited field counts as its action, so the button follows what the fields show.
    void controlTextDidEndEditing(const NSNotification& notification) override;

    long long closeCode = 0;
    // Written by the caller before the window loads, read after the modal run.
    double dPixelSpacingX = 0, dPixelSpacingY = 0, dSliceThickness = 0;
    double dOrgPixelSpacingX = 0, dOrgPixelSpacingY = 0, dOrgSliceThickness = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void ShowValues();
    double FieldValue(const char* name) const;
    std::shared_ptr<NSNumberFormatter> m_formatter;
};
