/*
 * Connects a search result list to the table that shows it and to the commands that act on its
 * selected rows. A search calls the derived window's scanFolder, which can run its work through
 * scanWith, and the returned list goes to both theArray and the table. From then on a selection is
 * turned into paths by SelectedPaths, which the commands call afresh on every click. A row number
 * must therefore mean the same entry in the view and in theArray.
 */
#include "SearchWindow.h"

#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "FolderCopying.h"
#include "ModalWaitSession.h"
#include "NSApplication.h"
#include "NSPopUpHUD.h"
#include "NSPreviewSeries.h"
#include "NSTableView.h"
#include "NSTextField.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "NSWaitCancel.h"
#include "NSWaitProgressCancel.h"
#include "NSWorkspace.h"
#include "SearchResultCopy.h"

#include <QPushButton>
#include <QUrl>

namespace
{
// EnableResultCommands switches these buttons as a group. The names must match those connected in
// windowDidLoad; a name without a button is passed over.
const char* const kResultCommands[] = {"buttonShowInFinder", "buttonCopyToFolder", "buttonPreviewFile",
                                       "buttonOpenFile"};
} // namespace

namespace
{
BatchWindowSpec SearchSpec(NSString helpAnchor)
{
    BatchWindowSpec spec;
    spec.helpAnchor = std::move(helpAnchor);
    spec.actionButton = QStringLiteral("buttonSearch");
    return spec;
}
} // namespace

SearchWindow::SearchWindow(NSString nibName, std::unique_ptr<TableSearchForFiles> table, NSString helpAnchor)
    : BatchFrame(std::move(nibName), SearchSpec(std::move(helpAnchor))), m_table(std::move(table))
{
}

// The view holds a plain pointer to the table. Members are destroyed before the base class, so the
// pointer is taken back here, before m_table goes.
SearchWindow::~SearchWindow()
{
    if (NSTableView* view = tableView()) view->setDataSource(nullptr);
}

NSTableView* SearchWindow::tableView() const
{
    return outlet<NSTableView>("tableView");
}

void SearchWindow::windowDidLoad()
{
    // Browse, Help and Close, and Search disabled until a folder is chosen.
    BatchFrame::windowDidLoad();
    if (NSTableView* view = tableView())
    {
        // The window keeps ownership of the table; the view gets a plain pointer to it, so m_table
        // must not be replaced while the view uses it.
        view->setDataSource(m_table.get());
        view->setSelectionDidChangeAction([this] { onTableSelectionChanged(); });
    }
    connectButton("buttonSearch", &SearchWindow::onButtonSearch);
    connectButton("buttonShowInFinder", &SearchWindow::onButtonShowInFinder);
    connectButton("buttonCopyToFolder", &SearchWindow::onButtonCopyToFolder);
    connectButton("buttonPreviewFile", &SearchWindow::onButtonPreviewFile);
    connectButton("buttonOpenFile", &SearchWindow::onButtonOpenFiles);
    EnableResultCommands(false);
}

void SearchWindow::onButtonSearch()
{
    // The table gets a new empty list before the scan, because the scan handles pending events and
    // the view could otherwise still draw the old rows. theArray keeps the previous list until
    // scanFolder returns.
    m_table->setArray(NSMutableArrayNew<std::shared_ptr<NSSearchResult>>());
    if (NSTableView* view = tableView()) view->reloadData();
    theArray = scanFolder();
    m_table->setArray(theArray);
    if (NSTableView* view = tableView())
    {
        view->reloadData();
        // A selection kept from the previous list would now name different files: row 4 of the old
        // list is not row 4 of the new one.
        view->deselectAll();
    }
    // Done explicitly, so that the buttons' state does not depend on deselectAll calling the
    // selection action.
    EnableResultCommands(false);
}

SearchResults
SearchWindow::scanWith(const std::function<SearchResults(const NSString&, bool, const SearchHooks&)>& search,
                       bool showFilesRead)
{
    // The folder and the subfolder choice are read once, before events are handled again, so a
    // change in the window cannot alter a scan that is running.
    const BatchOptions now = options();
    NSWaitCancel wait;
    wait.setMessageString(QStringLiteral("Scanning directories"));
    // Declared after the wait window, so it is destroyed first and never outlives the window it
    // refers to.
    ModalWaitSession session(wait);
    // The hooks refer to the local wait window, so the search may call them only until it returns
    // and must not keep them.
    SearchHooks hooks;
    hooks.canceled = [&wait] { return wait.isCanceled(); };
    hooks.fileRead = [this, showFilesRead](const NSString& path)
    {
        if (showFilesRead) setResultText(path);
        NSApp->sendPendingEvents();
    };
    // Set only in this case, so that listing and reading do not both write to the result field.
    if (!showFilesRead) hooks.fileListed = [this](const NSString& path) { setResultText(path); };
    return search(now.folder, now.includeSubdirectories, hooks);
}

void SearchWindow::setResultText(const NSString& text)
{
    if (auto* result = outlet<NSTextField>("textFieldResult")) result->setStringValue(text);
}

void SearchWindow::EnableResultCommands(bool enabled)
{
    for (const char* name : kResultCommands)
        if (auto* button = outlet<QPushButton>(name)) button->setEnabled(enabled);
}

// With several rows selected, the field shows the first path; with none, the buttons go off and
// the text stays as it was.
void SearchWindow::onTableSelectionChanged()
{
    const QStringList paths = SelectedPaths();
    EnableResultCommands(!paths.isEmpty());
    if (!paths.isEmpty()) setResultText(paths.front());
}

QStringList SearchWindow::SelectedPaths() const
{
    QStringList paths;
    const NSTableView* view = tableView();
    // Before the first search there may be no list at all, which counts as an empty selection.
    if (!view || !theArray) return paths;
    // The bounds test covers a row index that the view still reports after the list has become
    // shorter.
    for (NSUInteger row : view->selectedRowIndexes())
        if (row < theArray->size()) paths << (*theArray)[row]->pathFile;
    return paths;
}

void SearchWindow::onButtonShowInFinder()
{
    std::vector<QUrl> urls;
    for (const QString& path : SelectedPaths())
        urls.push_back(QUrl::fromLocalFile(path));
    if (!urls.empty()) NSWorkspace::sharedWorkspace().activateFileViewerSelectingURLs(urls);
}

void SearchWindow::onButtonCopyToFolder()
{
    const QStringList paths = SelectedPaths();
    if (paths.isEmpty()) return;
    // "Select Destination Folder", folders only, new ones allowed; the path ends in "/".
    const NSString destination = FolderCopying::chooseDestination(QUrl());
    if (destination.isEmpty()) return;

    // Declared outside the block so that the progress session has ended before a message is shown.
    SearchCopyReport report;
    {
        NSWaitProgressSession progress(
            LoadLocaleFormat("Copying file %d from %lu", 1, (unsigned long)paths.size()),
            NSUInteger(paths.size()));
        SearchCopyHooks hooks;
        hooks.step = [&progress](int n, int count)
        {
            // Cancel is looked at between files, so a copy already under way is finished first. On
            // Cancel the progress text does not move on to a file that will not be copied.
            if (progress.isCanceled()) return false;
            progress.step(QString::asprintf("Copying file %ld from %ld...", long(n), long(count)), n);
            return true;
        };
        hooks.askOverwrite = [](const NSString& name)
        {
            return NSUtilities::showOverwriteMessage(
                LoadLocaleText(QStringLiteral("The file %1 already exists!")).arg(name));
        };
        report = CopySearchResults(paths, destination, hooks);
    }
    switch (report.outcome)
    {
    // The user ended the run knowingly, so there is no message.
    case SearchCopyOutcome::Canceled:
        break;
    case SearchCopyOutcome::SameFolder:
        NSUtilities::showWarningMessage(
            LoadLocaleText(QStringLiteral("Files with the same source and destination were not copied!")));
        break;
    case SearchCopyOutcome::NotCopied:
        NSUtilities::showWarningMessage(QStringLiteral("Some files were not copied!"));
        break;
    case SearchCopyOutcome::NoIndex:
        NSUtilities::showWarningMessage(QStringLiteral("The DICOMDIR file could not be created"));
        break;
    case SearchCopyOutcome::Copied:
        NSPopUpHUD::showWithDelay_andMessage_andAlpha(
            2, QStringLiteral("The file(s) was copied successfully"), 1.0);
        break;
    }
}

void SearchWindow::onButtonPreviewFile()
{
    const QStringList paths = SelectedPaths();
    if (paths.isEmpty()) return;
    auto series = std::make_unique<DICOMSeries>();
    // The wrapper warns on its own when the file does not open.
    const bool opened = series->openFile(paths.front());
    CDicomSeries* core = series->getDICOMSeries();
    // A file that opens but holds no frames is refused too, since there would be nothing to show.
    if (!opened || !core || core->GetFrameCount() == 0)
    {
        NSUtilities::showWarningMessage(QStringLiteral("The file could not be read!"));
        series->clear();
        return;
    }
    {
        // The preview works on the core object obtained from series. The inner block destroys the
        // preview before series is cleared, so it never refers to a cleared series.
        NSPreviewSeries preview;
        if (QWidget* sheet = preview.window())
        {
            preview.initWithDicomSeries(core);
            NSApp->runModalForWindow(sheet);
        }
    }
    series->clear();
}

void SearchWindow::onButtonOpenFiles()
{
    const QStringList paths = SelectedPaths();
    // The opener test is needed because calling an empty std::function throws.
    if (!paths.isEmpty() && m_opener) m_opener(paths);
}
