// What the two annotation style dialogs share: the series and the dialog's own copy of the annotation,
// the font pop-up of the installed families and the colour well, and the modal run that answers 1
// after OK and 0 after Cancel or the close box.
#pragma once

#include "CAnnotation.h"
#include "NSColor.h"
#include "NSWindowController.h"

#include <cstdint>

class CDicomSeries;
class NSColorWell;
class NSPopUpButton;

class NSAnnotationPanel : public NSWindowController
{
  public:
    explicit NSAnnotationPanel(NSString nibName);

    // The series stays the caller's.
    void setDicomSeries(CDicomSeries* series) { pSeries = series; }
    // Copies the annotation; the caller's own changes only when it takes getAnnotation after a 1.
    void setAnnotation(const CAnnotation* annotation);
    CAnnotation getAnnotation() const { return CAnnotation(clAnnotation); }

    NSModalResponse runModal();

    // The well's colour, each component × 255 + 0.5 truncated, becomes the annotation's colour.
    void changeAnnotationColor();
    void onPopupFontFamilyChanged();
    virtual void onButtonOK();
    virtual void onButtonCancel();

    NSPopUpButton* popupFontList() const;
    NSColorWell* colorWell() const;

    // An annotation colour (blue in bits 0-7, green 8-15, red 16-23) and the colour a well shows.
    static NSColor ColorOfAnnotation(uint32_t packed);
    static uint32_t AnnotationColorOf(const NSColor& color);

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

    NSModalResponse closeCode = 0;
    CDicomSeries* pSeries = nullptr;
    CAnnotation clAnnotation{_MANNOTATION::TEXT};
};
