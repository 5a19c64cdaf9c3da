// Asks for the text, font and colour of a new text annotation, whose text may come from an element
// of the current file's header, and whether it goes on every frame of the series.
#pragma once

#include "NSAnnotationPanel.h"

class QCheckBox;
class NSTextField;
class QPushButton;

class NSAddAnnotation : public NSAnnotationPanel
{
  public:
    explicit NSAddAnnotation(NSString nibName = QStringLiteral("NSAddAnnotation"));

    // Replaces the text with the value of an element picked from the current file's header.
    void onButtonFromHeader();
    void onButtonHelp();
    // The text, in the character set of the file of the series' first frame, becomes the annotation's.
    void onButtonOK() override;
    bool getApplyToAllFrames() const;

    NSTextField* textFieldAnnotationText() const;
    QPushButton* buttonFromHeader() const;
    QCheckBox* checkBoxApplyToAllFrames() const;

  protected:
    void windowDidLoad() override;
};
