// The windows that pick what to open from a DICOMDIR the shell has read: the floating contents panel
// of the active series' DICOMDIR, the study dialog and the series dialog with previews and copies.
// None owns the DICOMDIR; the shell opens what they ask for through its document delegate.
#pragma once

#include "NSSelectSeriesFromDICOMDIR.h"
#include "NSWindowController.h"
#include "TreeDICOMDIR.h"

#include <memory>

class CDicomDir;
class DICOMDocumentDelegate;
class NSOutlineView;

// The application's delegate as the opener of DICOMDIR records; null when it is none.
DICOMDocumentDelegate* DICOMDIROpener();

class NSDICOMDIRContents : public NSWindowController
{
  public:
    explicit NSDICOMDIRContents(NSString nibName = QStringLiteral("NSDICOMDIRContents"));
    ~NSDICOMDIRContents() override;

    // The DICOMDIR of the active series (null for loose files or none); shown at once when loaded.
    void setDICOMDIR(CDicomDir* dir);
    // Selecting a series row opens that series; other rows do nothing.
    void treeSelectionChanged();

    NSOutlineView* outlineView() const;
    TreeDICOMDIR& treeDICOMDIR() { return m_tree; }
    CDicomDir* pDicomdir = nullptr;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void Show();
    TreeDICOMDIR m_tree;
};

class NSOpenStudy : public NSWindowController
{
  public:
    explicit NSOpenStudy(NSString nibName = QStringLiteral("NSOpenStudy"));
    ~NSOpenStudy() override;

    void setDICOMDIR(CDicomDir* dir) { pDicomdir = dir; }
    // Runs modally; Open leaves the dialog open, Cancel and the close box end it with 0.
    NSModalResponse runModal();

    void treeSelectionChanged();
    // Opens every series of the chosen study.
    void buttonOK();
    void buttonCancel();
    void buttonHelp();

    NSOutlineView* outlineView() const;
    long long closeCode = 0;
    CDicomDir* pDicomdir = nullptr;
    std::shared_ptr<NSStudyNode> selectedStudy;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    TreeDICOMDIR m_tree;
};

// The series dialog: the series chooser whose Open opens every selected series of the study and
// leaves the dialog open for further choices.
class NSOpenSeries : public NSSelectSeriesFromDICOMDIR
{
  public:
    explicit NSOpenSeries(NSString nibName = QStringLiteral("NSOpenSeries"));
    void onButtonOK() override;
};
