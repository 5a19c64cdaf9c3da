// Picks one series of a DICOMDIR: a tree of patients and studies, a table of the chosen study's series
// with a small picture of the first file; the series can be previewed, copied with its subfolders into
// another folder (which gets a DICOMDIR of its own), or returned to the caller.
#pragma once

#include "NSWindowController.h"
#include "TableSeries.h"
#include "TreeDICOMDIR.h"

#include <memory>

class CDicomDir;
class CDicomDirSeries;
class NSImage;
class NSOutlineView;
class NSTableView;

class NSSelectSeriesFromDICOMDIR : public NSWindowController
{
  public:
    explicit NSSelectSeriesFromDICOMDIR(NSString nibName = QStringLiteral("NSSelectSeriesFromDICOMDIR"));
    ~NSSelectSeriesFromDICOMDIR() override;

    // Before the window loads; the directory stays the caller's and must outlive the panel.
    void setDICOMDIR(CDicomDir* dir) { pDicomdir = dir; }
    // The chosen series (a record of the caller's directory), or null.
    CDicomDirSeries* getDicomDirSeries() const { return pDicomDirSeries; }
    // Runs the window modally: 1 after OK with a series, else 0.
    NSModalResponse runModal();

    void treeSelectionChanged();
    void tableSelectionChanged();
    void onButtonImageEnebled();
    void onButtonPreviewSeries();
    void onButtonCopyToFolder();
    // Returns the chosen series and closes; a window that opens series in place keeps itself open.
    virtual void onButtonOK();
    void onButtonCancel();
    void onButtonHelp();

    TreeDICOMDIR* treeDICOMDIR() { return &m_tree; }
    TableSeries* tableSeries() { return &m_table; }

    long closeCode = 0;
    CDicomDir* pDicomdir = nullptr;
    std::shared_ptr<NSStudyNode> selectedStudy;
    CDicomDirSeries* pDicomDirSeries = nullptr;
    NSImage* imageDicom = nullptr; // owned
    std::unique_ptr<NSImage> imageStop, imageDenied;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    // The series at the table's last selected row of the selected study; null when any step is missing.
    CDicomDirSeries* ChosenSeries() const;
    void ShowPicture(const NSImage* image);
    void EnableButtons(bool on);
    TreeDICOMDIR m_tree;
    TableSeries m_table;
};
