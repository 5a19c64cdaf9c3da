/*
 * Runs two modal panels that compare two DICOM files in a table: in one the user opens each side,
 * the other is handed both files. The shared base owns the files, while the table's rows only
 * borrow their elements, so a side of the table is detached before its file is freed. A
 * double-click goes through NSCompareSQ to a nested comparison. Export starts in the base, which
 * asks for the target and leaves the form of the report to the derived writeReport.
 */
#include "NSCompareFiles.h"

#include "CDicomFile.h"
#include "ComparisonReport.h"
#include "NSApplication.h"
#include "NSCompareSQ.h"
#include "NSHelpManager.h"
#include "NSOpenPanel.h"
#include "NSPasteboard.h"
#include "NSPopUpHUD.h"
#include "NSSavePanel.h"
#include "NSTableView.h"
#include "NSTextField.h"
#include "NSUtilities.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>

NSComparePanelBase::NSComparePanelBase(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSTableView* NSComparePanelBase::tableView() const
{
    return outlet<NSTableView>("tableView");
}

NSModalResponse NSComparePanelBase::runModal()
{
    // A result of 0 means there was no window and no modal loop was started; the 1 of a normal run
    // comes from windowWillClose.
    QWidget* w = window();
    if (!w) return 0;
    return NSApplication::sharedApplication()->runModalForWindow(w);
}

// The files are freed on closing, not on destruction, so firstFile() and secondFile() give null
// once the window has closed.
void NSComparePanelBase::windowWillClose()
{
    // The rows borrow the files' elements: they go first.
    m_table.setFirstFile(nullptr);
    m_table.setSecondFile(nullptr);
    pFile1.reset();
    pFile2.reset();
    // Stops the loop only if it is this window's own; a close at another time would otherwise end
    // the modal run of a different window.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(1);
}

void NSComparePanelBase::enableExport()
{
    if (auto* button = outlet<QPushButton>("buttonExportToHTML")) button->setEnabled(pFile1 && pFile2);
}

void NSComparePanelBase::reloadTable()
{
    if (NSTableView* table = tableView()) table->reloadData();
}

void NSComparePanelBase::onViewTag()
{
    // The files are only lent here: the nested comparison is modal, so they stay owned by this
    // panel until it returns.
    NSCompareSQ::openSelectedComparison(window(), tableView(), m_table, pFile1.get(), pFile2.get());
}

void NSComparePanelBase::onButtonExportToHTMLFile()
{
    // The button is disabled in this state, but the method is public and can be called without it,
    // so the check is repeated.
    if (!pFile1 || !pFile2) return;
    NSSavePanel panel = NSSavePanel::savePanel();
    panel.setNameFieldStringValue(reportName());
    panel.setAllowedFileTypes({QStringLiteral("html")});
    if (panel.runModal() != NSModalResponseOK) return;
    // A URL that is not a local file gives an empty path and ends the export like a cancel.
    const NSString path = panel.URL().toLocalFile();
    if (path.isEmpty()) return;
    // Written beside the target and renamed over it under the umask; a failed write is said, not
    // followed by the success message.
    if (!writeReport(path))
    {
        NSUtilities::showWarningMessage(QStringLiteral("The file could not be created."));
        return;
    }
    NSPopUpHUD::showWithDelay_andMessage_andAlpha(2, QStringLiteral("The file was saved successfully"), 1.0);
}

void NSComparePanelBase::onButtonClose()
{
    close();
}

// ---------------------------------------------------------------- comparing two files

NSCompareFiles::NSCompareFiles(NSString nibName) : NSComparePanelBase(std::move(nibName)) {}

void NSCompareFiles::windowDidLoad()
{
    pFile1.reset();
    pFile2.reset();
    if (NSTableView* table = tableView())
    {
        table->setDataSource(&m_table);
        table->setDelegate(&m_table);
        table->setAction([this] { enableButton(); });
        table->setDoubleAction([this] { onViewTag(); });
        // Selection changes are watched besides clicks, so the copy button also follows a
        // selection made without the mouse.
        table->setSelectionDidChangeAction([this] { enableButton(); });
    }
    // The base's methods fit this parameter too, as a pointer to a base member converts to one of
    // the derived class. A button missing from the window is skipped, and passing this as context
    // ends the connection when the panel is destroyed.
    const auto connect = [this](const char* name, void (NSCompareFiles::*action)())
    {
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    };
    connect("buttonOpenFirstFile", &NSCompareFiles::onButtonOpenFirstFile);
    connect("buttonOpenSecondFile", &NSCompareFiles::onButtonOpenSecondFile);
    connect("buttonCopyValues", &NSCompareFiles::onButtonCopyValues);
    connect("buttonExportToHTML", &NSCompareFiles::onButtonExportToHTMLFile);
    connect("buttonHelp", &NSCompareFiles::onButtonHelp);
    connect("buttonClose", &NSCompareFiles::onButtonClose);
    enableButton();
    enableExport();
}

void NSCompareFiles::enableButton()
{
    NSTableView* table = tableView();
    if (auto* button = outlet<QPushButton>("buttonCopyValues"))
        button->setEnabled(table && table->selectedRowIndexes().count() > 0);
}

bool NSCompareFiles::openFile(bool first, const NSString& path)
{
    // A reference to the member itself, so everything done to slot below changes the chosen side
    // of the panel.
    std::unique_ptr<CDicomFile>& slot = first ? pFile1 : pFile2;
    // The rows borrow the old file's elements: they go before it does.
    if (first)
        m_table.setFirstFile(nullptr);
    else
        m_table.setSecondFile(nullptr);
    // The assignment frees the side's earlier file, which is therefore gone even if the new one
    // turns out to be unreadable.
    slot = std::make_unique<CDicomFile>();
    const bool read = slot->ReadFile(CStringA(QFile::encodeName(path).constData()), false);
    // Emptied before slot.get() goes to the table, so after a failed read the table receives null
    // and not a partly read file.
    if (!read) slot.reset();
    if (read)
        if (auto* field = outlet<NSTextField>(first ? "textFieldFirstFile" : "textFieldSecondFile"))
        {
            field->setStringValue(path);
            field->setToolTip(path);
        }
    if (first)
        m_table.setFirstFile(slot.get());
    else
        m_table.setSecondFile(slot.get());
    reloadTable();
    enableExport();
    enableButton();
    // The warning comes last, when the table and the buttons already show the side as empty.
    if (!read) NSUtilities::showWarningMessage(QStringLiteral("The file could not be read!"));
    return read;
}

void NSCompareFiles::onButtonOpenFirstFile()
{
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setAllowsMultipleSelection(false);
    if (panel.runModal() == NSModalResponseOK && !panel.URL().isEmpty()) openFile(true, panel.URL().toLocalFile());
}

void NSCompareFiles::onButtonOpenSecondFile()
{
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setAllowsMultipleSelection(false);
    if (panel.runModal() == NSModalResponseOK && !panel.URL().isEmpty()) openFile(false, panel.URL().toLocalFile());
}

void NSCompareFiles::onButtonCopyValues()
{
    NSTableView* table = tableView();
    if (!table) return;
    const NSIndexSet rows = table->selectedRowIndexes();
    if (rows.count() == 0) return;
    // Only the first selected row is copied: with rows 3 and 5 selected, the values come from row
    // 3.
    const auto row = NSInteger(rows.firstIndex());
    // A side the row lacks gives an empty text.
    const auto value = [&](const char* identifier)
    {
        // The columns are found by identifier, not by position, so moving them does not change
        // which value is copied first.
        NSTableColumn* column = table->tableColumnWithIdentifier(QString::fromLatin1(identifier));
        return column ? m_table.tableView_objectValueForTableColumn_row(table, column, row).toString() : NSString();
    };
    NSPasteboard& pasteboard = NSPasteboard::generalPasteboard();
    pasteboard.clearContents();
    // Both values go out as one string with a tab between them, so "1.5" and "2.5" paste into two
    // neighbouring cells of a spreadsheet.
    pasteboard.writeObjects({value("First Value") + QLatin1Char('\t') + value("Second Value")});
}

void NSCompareFiles::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(helpAnchor());
}

bool NSCompareFiles::writeReport(const NSString& path)
{
    // The headings are the paths as the text fields show them; a missing field gives an empty
    // heading. The third text stays empty here, as only the review form fills it.
    const auto text = [this](const char* name)
    {
        auto* field = outlet<NSTextField>(name);
        return field ? field->stringValue().toStdString() : std::string();
    };
    return WriteComparisonReport(QFile::encodeName(path).toStdString(), pFile1.get(), pFile2.get(),
                                 ComparisonReportForm::Comparison,
                                 {text("textFieldFirstFile"), text("textFieldSecondFile"), ""});
}

// ---------------------------------------------------------------- reviewing an edit

NSReviewModifications::NSReviewModifications(NSString nibName) : NSComparePanelBase(std::move(nibName)) {}

void NSReviewModifications::setFirstFile(CDicomFile* file)
{
    // Takes ownership. It must happen before the window loads, because windowDidLoad gives the
    // table this pointer, and a later reset would free a file whose elements the rows still
    // borrow.
    pFile1.reset(file);
}

void NSReviewModifications::setSecondFile(CDicomFile* file)
{
    pFile2.reset(file);
}

void NSReviewModifications::windowDidLoad()
{
    if (NSTableView* table = tableView())
    {
        table->setDataSource(&m_table);
        table->setDelegate(&m_table);
        // No selection actions are set, unlike in NSCompareFiles, because no button of this panel
        // depends on the selected row.
        table->setDoubleAction([this] { onViewTag(); });
    }
    if (auto* button = outlet<QPushButton>("buttonExportToHTML"))
        QObject::connect(button, &QPushButton::clicked, this, [this] { onButtonExportToHTMLFile(); });
    if (auto* button = outlet<QPushButton>("buttonHelp"))
        QObject::connect(button, &QPushButton::clicked, this, [this] { onButtonHelp(); });
    if (auto* button = outlet<QPushButton>("buttonClose"))
        QObject::connect(button, &QPushButton::clicked, this, [this] { onButtonClose(); });
    enableExport();
    // Both files were handed in before loading, so the sides can be set at once; a file that was
    // not handed in reaches the table as null.
    m_table.setFirstFile(pFile1.get());
    m_table.setSecondFile(pFile2.get());
    reloadTable();
}

NSString NSReviewModifications::reportName() const
{
    // A first file titled "IM1" proposes "IM1-changes"; without a first file the proposal is
    // "Anonymous-changes".
    const CStringA title = pFile1 ? pFile1->GetFileTitle() : CStringA("Anonymous");
    return QString::fromUtf8(title.GetString()) + QStringLiteral("-changes");
}

void NSReviewModifications::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(helpAnchor());
}

bool NSReviewModifications::writeReport(const NSString& path)
{
    // The report is headed by the first file's name without its folders: "/data/a/IM1.dcm" becomes
    // "IM1.dcm".
    const std::string name =
        pFile1 ? QFileInfo(QString::fromUtf8(pFile1->GetPathFileName().GetString())).fileName().toStdString()
               : std::string();
    return WriteComparisonReport(QFile::encodeName(path).toStdString(), pFile1.get(), pFile2.get(),
                                 ComparisonReportForm::Review, {"", "", name});
}
