// The batch window that turns the JPEG, TIFF, PNG and BMP pictures of a folder into Secondary Capture
// files beside them ("x.dcm"), one per picture or one multi-frame file per folder, with an optional header
// template and DICOMDIR. It never replaces a file that its run did not write.
#pragma once

#include "BatchFrame.h"

#include <memory>

class CDicomFile;

class NSBatchConvertImagesToDICOM : public BatchFrame
{
  public:
    explicit NSBatchConvertImagesToDICOM(NSString nibName = QStringLiteral("NSBatchConvertImagesToDICOM"));
    ~NSBatchConvertImagesToDICOM() override;

    void onRadioPerFolder();
    void onRadioPerImage();
    void onButtonSelectTemplate();
    void onButtonClear();
    void onButtonEditTemplate();
    void onButtonCreateNewTemplate();
    // Reads the template named in the path field again, then converts.
    void onButtonConvert();
    void convert();

    // The choices, from the controls when the window is loaded (tests set them without one).
    struct Choices
    {
        NSString imageType = QStringLiteral("JPEG");
        bool perFolder = true;
        bool sameStudy = false;
        bool sameSeries = false;
        bool createDICOMDIR = false;
        NSString templatePath;
    };
    Choices choices() const;
    void setChoices(const Choices& choices);
    // The template read from the path, as after a choice in the panel: false (with the warning "The
    // template file could not be read.") clears it.
    bool loadTemplate(const NSString& path);

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    Choices m_choices;
    std::unique_ptr<CDicomFile> m_template;
};
