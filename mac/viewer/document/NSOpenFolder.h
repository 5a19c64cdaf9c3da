// What a folder of DICOM files holds, as a list of its studies or of its series: the chosen one is
// opened, previewed or copied into another folder (each series into a numbered folder of its own, with a
// DICOMDIR over them), or a DICOMDIR is written into the folder itself.
#pragma once

#include "NSTableView.h"
#include "NSWindowController.h"

class CDicomDir;
class CDicomDirSeries;
class OpeningDelegate;

// The list of the window: one row per study (mode 0) or per series (any other mode), patients in tree
// order and null records skipped.
class TableFolderContents : public NSTableViewDataSource
{
  public:
    // Neither is owned. Each setter reloads the table and selects its first row.
    void setTableView(NSTableView* view) { tableView = view; }
    void setDicomDir(CDicomDir* dir);
    void setMode(NSInteger mode);
    NSInteger getMode() const { return tableMode; }

    NSInteger count() { return numberOfRowsInTableView(tableView); }
    NSTableView* getTableView() const { return tableView; }
    NSIndexSet selectedRowIndexes() const;

    NSInteger numberOfRowsInTableView(NSTableView* view) override;
    // Cells are found by column title; a row past the end or another title gives an empty cell.
    QVariant tableView_objectValueForTableColumn_row(NSTableView* view, NSTableColumn* column,
                                                     NSInteger row) override;

    // The patient, study and (series mode) series indexes of a row; false past the end.
    bool recordOfRow(NSInteger row, unsigned long& patient, unsigned long& study,
                     unsigned long& series) const;

  private:
    void Reload();

    NSInteger tableMode = 0;
    CDicomDir* dicomDir = nullptr;
    NSTableView* tableView = nullptr;
};

class NSOpenFolder : public NSWindowController
{
  public:
    explicit NSOpenFolder(NSString nibName = QStringLiteral("NSOpenFolder"));
    ~NSOpenFolder() override;

    // Before the window loads: the folder to list (a "/" is added when missing).
    void setFolderName(const NSString& folder);
    const NSString& getFolderName() const { return folderName; }
    // Who builds the tree and opens series; the application's delegate when not set.
    void setOpener(OpeningDelegate* opener) { m_opener = opener; }
    // Runs the window modally until it closes; 1.
    NSModalResponse runModal();

    void enableButtons();
    void onModeChanged();
    void onTableSelectionChanged() { enableButtons(); }
    void onButtonOpen();
    void onButtonPreview();
    void onButtonCopyToFolder();
    void onButtonCreateDICOMDIR();
    void onButtonHelp();
    void onButtonClose();

    TableFolderContents* tableFolderContents() { return &m_table; }

    NSString folderName;
    CDicomDir* pDicomDir = nullptr; // the application's, not freed here

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    // The indexes of the last selected row; false without a tree or a selection.
    bool ChosenRow(unsigned long& patient, unsigned long& study, unsigned long& series) const;
    OpeningDelegate* Opener() const;

    TableFolderContents m_table;
    OpeningDelegate* m_opener = nullptr;
};
