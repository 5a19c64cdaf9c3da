// The contents of a disc: a DICOMDIR tree with a check box per patient, study and series; ticking a
// node ticks everything below it, and a node above is ticked exactly when all below it are. Create
// collects the ticked series.
#pragma once

#include "NSWindowController.h"
#include "TreeDICOMDIR.h"

#include <vector>

class CDicomDir;
class CDicomDirSeries;

class NSSelectCDContents : public NSWindowController
{
  public:
    explicit NSSelectCDContents(NSString nibName = QStringLiteral("NSSelectCDContents"));

    // Before the window loads; the directory stays the caller's and must outlive the panel.
    void setDICOMDIR(CDicomDir* dir) { pDicomdir = dir; }
    // Runs the window modally: 1 after Create, 0 after Close or the close box.
    NSModalResponse runModal();

    // The action of the outline's check-box column, on the selected row.
    void onCheckboxChanged();
    void onButtonCreateCD();
    void onButtonClose();
    void onButtonHelp();

    TreeDICOMDIR* treeDICOMDIR() { return &m_tree; }

    long closeCode = 0;
    CDicomDir* pDicomdir = nullptr;
    std::vector<CDicomDirSeries*> vcSeries; // the result: pointers into the caller's directory

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    TreeDICOMDIR m_tree;
};
