// What the filter parameter dialogs share: the series and its active frame's image, a preview of the
// filter on that frame, and the modal run that ends with 1 after OK and 0 after Cancel or the close
// box. Whatever way the dialog ends, the frame shows its unfiltered image again before the run returns;
// the caller then applies the filter to the series through the core.
#pragma once

#include "FramePreview.h"
#include "NSWindowController.h"

class CDicomSeries;
class CImageProc;
class MCImage;

class NSFilterDialog : public NSWindowController
{
  public:
    explicit NSFilterDialog(NSString nibName);
    ~NSFilterDialog() override;

    // Before the window loads; the series stays the caller's.
    void setSeries(CDicomSeries* series);
    void setHelpAnchor(const NSString& anchor) { strHelpAnchor = anchor; }
    NSModalResponse runModal();

    // The preview of the filter with the current parameters on the active frame; nothing without a
    // series or an image.
    void onButtonPreview();
    void onButtonHelp();
    void onButtonOK();
    void onButtonCancel();

    long long closeCode = 0;
    CDicomSeries* pSeries = nullptr;
    // The active frame's image when the series was given; the frame's, not the dialog's.
    MCImage* pImage = nullptr;
    NSString strHelpAnchor;

    // The image the preview shows now; null without one.
    bool hasPreview() const { return preview.isShown(); }

  protected:
    // The filtered image of the source with the current parameters (new, the caller's); null when the
    // filter does not run.
    virtual MCImage* filterImage(CImageProc& proc) = 0;
    // Refreshes what the preview and OK read from the controls (the user mask's list).
    virtual void collectParameters() {}

    void windowDidLoad() override;
    void windowWillClose() override;
    // The slider, text field and stepper of one parameter follow the control the user moved.
    void bindTriple(const char* name);
    // The integer value of a parameter's slider (0 when it is missing).
    int sliderValue(const char* name) const;
    void setTripleRange(const char* name, int minimum, int maximum, int value);
    // The threshold runs over the image's stored value range (largest minus smallest value) and starts
    // at half of it (truncated) when startHalf, else at 0; its text field shows plain digits.
    void setUpThreshold(bool startHalf);

    FramePreview preview;
};
