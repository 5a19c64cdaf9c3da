// What the two folder search windows share: the folder choice, the scan behind a wait window with
// Cancel, the results table and the four commands on its selected rows (show the files in the file
// manager, copy them into a folder with a DICOMDIR, preview one, open them in the viewer), help and
// closing. Each window adds its own question and runs it through scanWith.
#pragma once

#include "FolderSearch.h"
#include "NSWindowController.h"
#include "TableSearchForFiles.h"

#include <QPushButton>
#include <QStringList>
#include <functional>
#include <memory>

class NSTableView;

class SearchWindow : public NSWindowController
{
  public:
    // The table is the window's data source (a tag search's shows the value too); help opens anchor.
    SearchWindow(NSString nibName, std::unique_ptr<TableSearchForFiles> table, NSString helpAnchor);
    ~SearchWindow() override;

    // How the files reach the viewer: each path opened as a series, then the views told once. The
    // application sets it; without it Open Files does nothing.
    using FileOpener = std::function<void(const QStringList& paths)>;
    void setFileOpener(FileOpener opener) { m_opener = std::move(opener); }

    // Runs the window modally until it closes; 1.
    NSModalResponse runModal();

    void onButtonBrowse();
    // Empties the table, scans and shows the new list; no command is enabled until a row is chosen.
    void onButtonSearch();
    virtual SearchResults scanFolder() = 0;
    void onTableSelectionChanged();
    void onButtonShowInFinder();
    void onButtonCopyToFolder();
    void onButtonPreviewFile();
    void onButtonOpenFiles();
    void onButtonHelp();
    void onButtonClose();

    const SearchResults& results() const { return theArray; }
    TableSearchForFiles& table() { return *m_table; }
    NSTableView* tableView() const;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

    // Runs a search behind the "Scanning directories" wait window: Cancel is polled before each entry
    // of the walk, and pending events are handled after each file read so that a click arrives. The
    // result field shows each file read, or else each file listed.
    SearchResults scanWith(const std::function<SearchResults(const NSString& folder, bool subfolders,
                                                             const SearchHooks& hooks)>& search,
                           bool showFilesRead);
    void setResultText(const NSString& text);
    // Connects a push button of the window to a member.
    template <class Window> void connectButton(const char* name, void (Window::*action)());

  private:
    // The full paths of the selected rows, in row order.
    QStringList SelectedPaths() const;
    void EnableResultCommands(bool enabled);

    SearchResults theArray;
    std::unique_ptr<TableSearchForFiles> m_table;
    NSString m_helpAnchor;
    FileOpener m_opener;
};

template <class Window> void SearchWindow::connectButton(const char* name, void (Window::*action)())
{
    if (auto* button = outlet<QPushButton>(name))
        QObject::connect(button, &QPushButton::clicked, this,
                         [this, action] { (static_cast<Window*>(this)->*action)(); });
}
