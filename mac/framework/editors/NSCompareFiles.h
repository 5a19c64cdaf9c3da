// The panel that compares two DICOM files the user loads: their headers element by element with the
// differences coloured, both values of a row copied, nested comparisons of sequences and numbers, and the
// comparison written as an HTML report. NSReviewModifications shows a file before and after editing the
// same way, with the files handed in.
#pragma once

#include "NSWindowController.h"
#include "TableCompareFiles.h"

#include <memory>

class CDicomFile;
class NSTableView;

// What both panels share: the table over two owned files, the nested comparisons and the report.
class NSComparePanelBase : public NSWindowController
{
  public:
    // Runs the window modally; 1 when it closes.
    NSModalResponse runModal();

    void onViewTag();
    void onButtonExportToHTMLFile();
    void onButtonClose();

    NSTableView* tableView() const;
    TableCompareFiles& tableCompareFiles() { return m_table; }
    CDicomFile* firstFile() const { return pFile1.get(); }
    CDicomFile* secondFile() const { return pFile2.get(); }

  protected:
    explicit NSComparePanelBase(NSString nibName);
    void windowWillClose() override;
    // Enables the export button exactly when both files are there.
    void enableExport();
    void reloadTable();
    // The proposed report name and the report's form and headings.
    virtual NSString reportName() const = 0;
    virtual bool writeReport(const NSString& path) = 0;
    virtual NSString helpAnchor() const = 0;

    std::unique_ptr<CDicomFile> pFile1;
    std::unique_ptr<CDicomFile> pFile2;
    TableCompareFiles m_table;
};

class NSCompareFiles : public NSComparePanelBase
{
  public:
    explicit NSCompareFiles(NSString nibName = QStringLiteral("NSCompareFiles"));

    void onButtonOpenFirstFile();
    void onButtonOpenSecondFile();
    void onButtonCopyValues();
    void onButtonHelp();
    void enableButton();
    // Loads a file into one side as the open buttons do after their panel; false (with the warning)
    // when it cannot be read, that side then empty.
    bool openFile(bool first, const NSString& path);

  protected:
    void windowDidLoad() override;
    NSString reportName() const override { return QStringLiteral("comparison"); }
    bool writeReport(const NSString& path) override;
    NSString helpAnchor() const override { return QStringLiteral("utilities_compare_files"); }
};

class NSReviewModifications : public NSComparePanelBase
{
  public:
    explicit NSReviewModifications(NSString nibName = QStringLiteral("NSReviewModifications"));

    // The unedited and the edited file, owned by the panel from here on; before the window loads.
    void setFirstFile(CDicomFile* file);
    void setSecondFile(CDicomFile* file);
    void onButtonHelp();

  protected:
    void windowDidLoad() override;
    NSString reportName() const override;
    bool writeReport(const NSString& path) override;
    NSString helpAnchor() const override { return QStringLiteral("edit_review_header_modifications"); }
};
