// The batch window that anonymises every DICOM file under a folder, file by file or, with its DICOMDIR
// box on, study by study in each folder with automatic patient names and a new DICOMDIR per folder;
// with an optional anonymizing template, the pixel rectangles and a log file of the run.
#pragma once

#include "BatchAnonymizing.h"
#include "BatchFrame.h"
#include "CRect.h"

#include <array>
#include <memory>

class CDicomFile;

// The window's own boxes; its controls when the window is loaded.
struct AnonymizeChoices
{
    bool createDICOMDIR = false; // the study mode
    bool createLog = true;
    bool onlyTemplateFields = false;
};

class NSBatchAnonymize : public BatchFrame
{
  public:
    explicit NSBatchAnonymize(NSString nibName = QStringLiteral("NSBatchAnonymize"));
    ~NSBatchAnonymize() override;

    AnonymizeChoices choices() const;
    void setChoices(const AnonymizeChoices& choices);

    void onButtonSelectTemplate();
    // Loads the template at the path as the Select button does after its panel; false (after the
    // warning) when it does not read, and then no template is loaded.
    bool selectTemplate(const NSString& path);
    void onButtonClear();
    void onButtonRectangles();
    void onButtonOptions();
    void onButtonAnonymize();

    std::vector<CStringA> scanForFolders() const;
    void anonymizeFiles();
    void anonymizeStudies();
    void saveLogData();

    CDicomFile* templateFile() const { return pTemplate.get(); }
    // The work on the files, with the run's log entries; tests set its clock.
    BatchAnonymizing& work() { return m_work; }

    std::array<CRect, 8> rcRect{};
    // The automatic name and ID of the last patient of a study-mode run.
    CStringA m_strPatientName, m_strPatientID;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    static BatchWindowSpec Spec(NSBatchAnonymize* self);
    void EnableTemplateControls(bool loaded);
    void PrepareWork();

    std::unique_ptr<CDicomFile> pTemplate;
    AnonymizeChoices m_choices;
    BatchAnonymizing m_work;
};
