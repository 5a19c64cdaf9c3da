// The batch window that writes every multi-frame DICOM file of a folder as an H.264 movie beside it, at
// the file's own rate or an entered one, with the default annotations and rulers drawn in on request.
#pragma once

#include "BatchFrame.h"
#include "DicomToMovie.h"

class NSBatchConvertDICOMToVideo : public BatchFrame
{
  public:
    explicit NSBatchConvertDICOMToVideo(NSString nibName = QStringLiteral("NSBatchConvertDICOMToVideo"));

    void onButtonConvert();
    // The Convert button follows the folder and the rate: enabled with both, the rate a whole number
    // above 0.
    void controlTextDidChange();

    // The choices: the controls when the window is loaded, else what setChoices stored.
    DicomToMovieOptions choices() const;
    void setChoices(const DicomToMovieOptions& choices);

  protected:
    void windowDidLoad() override;

  private:
    DicomToMovieOptions m_choices;
};
