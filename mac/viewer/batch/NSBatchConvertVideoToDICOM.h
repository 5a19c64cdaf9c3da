// The batch window that makes every movie of a folder into multi-frame DICOM files beside it: frames
// collected in memory or in a private folder, split into volumes on request, fitted to a header
// template and coded as JPEG at a chosen quality.
#pragma once

#include "BatchFrame.h"
#include "MovieToDicom.h"

#include <memory>
#include <string>
#include <vector>

class NSBatchConvertVideoToDICOM : public BatchFrame
{
  public:
    explicit NSBatchConvertVideoToDICOM(NSString nibName = QStringLiteral("NSBatchConvertVideoToDICOM"));
    ~NSBatchConvertVideoToDICOM() override;

    void onButtonConvert();
    void onCheckBoxSplitToVolume();
    void onButtonSelectTemplate();
    void onButtonClear();
    void onButtonEditTemplate();
    void onButtonCreateNewTemplate();
    void onSliderQuality();
    void onStepperQuality();

    // The choices: the controls when the window is loaded, else what the setters stored.
    bool processInMemory() const;
    bool splitToVolume() const;
    long volumeSize() const;
    int quality() const;
    NSString templatePath() const;
    void setProcessInMemory(bool on);
    void setSplitToVolume(bool on, long megabytes);
    void setQuality(int quality);
    void setTemplatePath(const NSString& path);
    // Where disk mode makes its private folder (tests); empty: the temporary folder.
    void setTemporaryRoot(std::string root) { m_tempRoot = std::move(root); }

    // The last failure of the last run (number 0 and empty text for none), and the outputs it left alone
    // because they were there before and not made by the run.
    int lastError() const { return m_nError; }
    const std::string& lastErrorText() const { return m_strError; }
    const std::vector<std::string>& skippedOutputs() const { return m_skipped; }

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    std::unique_ptr<CDicomFile> m_pTemplate;
    bool m_inMemory = true;
    bool m_split = false;
    long m_volumeSize = 0;
    int m_quality = 96;
    NSString m_templatePath;
    std::string m_tempRoot;
    int m_nError = 0;
    std::string m_strError;
    std::vector<std::string> m_skipped;
};
