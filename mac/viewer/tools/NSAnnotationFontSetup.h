// The window where the user chooses the fonts, colours and line width with which the views draw
// annotations, measurements, regions, polylines and overlays. Each choice takes effect at once; OK
// stores them all, Cancel (and the close box before OK) puts back what the window showed when it opened.
#pragma once

#include "NSColor.h"
#include "NSWindowController.h"

class NSFontManager;

class NSAnnotationFontSetup : public NSWindowController
{
  public:
    explicit NSAnnotationFontSetup(NSString nibName = QStringLiteral("NSAnnotationFontSetup"));

    // Brings the window to the front without a modal run; what Cancel restores is taken now.
    void showSetup();

    // The colour buttons open the colour panel for their colour; the panel's picks arrive in the
    // change methods.
    void onButtonDefaultAnnotationColor();
    void onButtonDefaultDistanceColor();
    void onButtonDefaultAngleColor();
    void onButtonDefaultROIColor();
    void onButtonDefaultPolylineColor();
    void onButtonDefaultOverlayColor();
    void changeAnnotationColor(const NSColor& color);
    void changeDistanceColor(const NSColor& color);
    void changeAngleColor(const NSColor& color);
    void changeROIColor(const NSColor& color);
    void changePolylineColor(const NSColor& color);
    void changeOverlayColor(const NSColor& color);
    // The font buttons open the font panel; only the face of a pick is used (sizes come from factors).
    void onButtonDefaultAnnotationFontName();
    void onButtonDefaultMeasurementFontName();
    void changeAnnotationFont(NSFontManager& manager);
    void changeMeasurementFont(NSFontManager& manager);
    void onStepperAnnotationFontSize();
    void onStepperMeasurementFontSize();
    void onStepperLineWidth();
    void onButtonOK();
    void onButtonCancel();
    void onButtonHelp();
    // The active series' pictures are made again and the views redrawn with the current options.
    void redrawMainWindow();

    long long closeCode = 0;
    NSString strAnnotationFontNameCopy;
    int nAnnotationFontFactorCopy = 0;
    NSString strMeasurementFontNameCopy;
    int nMeasurementFontFactorCopy = 0;
    NSColor colorAnnotationCopy, colorDistanceCopy, colorAngleCopy, colorROICopy, colorPolylineCopy,
        colorOverlayCopy;
    int nAnnotationLineWidthCopy = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void TakeCopies();
    void RestoreCopies();
    // Buttons, labels, fields and steppers show the current options.
    void ShowOptions();
    void OpenColorPanel(int which);
    void ChangeColor(int which, const NSColor& color);
    void OpenFontPanel(bool measurement);
    void ChangeFont(bool measurement, NSFontManager& manager);
    void ChangeNumber(int which);
};
