// Looks through a series file by file: a slider, a stepper and a number field choose the file, whose
// first frame is shown with its default annotations and rulers beside a listing of its elements. The
// series is a DICOMDIR's (files read from disc) or an open one (files read again from their paths);
// files in the password container are opened with the password the caller hands in.
#pragma once

#include "CStringA.h"
#include "NSWindowController.h"

#include <functional>
#include <memory>

class CDicomDirSeries;
class CDicomFile;
class CDicomSeries;
class NSImage;
class NSSlider;
class NSStepper;
class NSTableView;
class QLabel;
class QLineEdit;
class TableHeader;

class NSPreviewSeries : public NSWindowController
{
  public:
    explicit NSPreviewSeries(NSString nibName = QStringLiteral("NSPreviewSeries"));
    // Frees the file shown and wipes the password.
    ~NSPreviewSeries() override;

    // Before the series is set; an empty password reads files as they are.
    void setPassword(const CStringA& password);
    // After the window exists: set the series (clearing the other kind), prepare the controls and show
    // file 0. Neither series is owned; each must outlive the panel.
    void initWithDicomDirSeries(CDicomDirSeries* series);
    void initWithDicomSeries(CDicomSeries* series);

    // Loads and shows the file at the 0-based index.
    void setActiveFile(unsigned index);
    void sliderChanged();
    void stepperChanged();
    void buttonOK();

    // The texts the annotations print: an open series' file's patient name (trimmed) and sex, decoded
    // with its character set; "No patient name" and "" otherwise.
    NSString getPatientName() const;
    NSString getPatientSex() const;
    void drawDefaultAnnotationsOfFrame_onImage_FrameNumber(unsigned long frame, NSImage* image,
                                                           unsigned long frameNumber);
    void drawRulersOfFrame_onImage(unsigned long frame, NSImage* image);

    // Shows a preview as a sheet over the parent window and runs it modally: init sets the series
    // once the window exists (the callers' begin-sheet, init, run, end-sheet sequence).
    static void runAsSheet(QWidget* parent, const CStringA& password,
                           const std::function<void(NSPreviewSeries&)>& init);

    CDicomDirSeries* pdSeries = nullptr;
    CDicomSeries* pSeries = nullptr;
    CDicomFile* pDicomFile = nullptr; // owned
    unsigned theActiveFile = 0;
    NSImage* imageDicom = nullptr; // owned
    CStringA strPassword;

    TableHeader* tableHeader() const { return m_tableHeader.get(); }

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void PrepareControls(unsigned long count, bool hasSeries);
    void ShowPicture();
    void WipePassword();
    std::unique_ptr<TableHeader> m_tableHeader;
};
