// What the two folder search windows share beyond the batch frame (folder choice, help, closing): the
// scan behind a wait window with Cancel, the results table and the four commands on its selected rows
// (show the files in the file manager, copy them into a folder with a DICOMDIR, preview one, open them
// in the viewer). Each window adds its own question and runs it through scanWith.
#pragma once

#include "FolderSearch.h"
#include "BatchFrame.h"
#include "TableSearchForFiles.h"

#include <QStringList>
#include <functional>
#include <memory>

class NSTableView;

class SearchWindow : public BatchFrame
{
  public:
    // The table is the window's data source (a tag search's shows the value too); help opens anchor.
    SearchWindow(NSString nibName, std::unique_ptr<TableSearchForFiles> table, NSString helpAnchor);
    ~SearchWindow() override;

    // How the files reach the viewer: each path opened as a series, then the views told once. The
    // application sets it; without it Open Files does nothing.
    using FileOpener = std::function<void(const QStringList& paths)>;
    void setFileOpener(FileOpener opener) { m_opener = std::move(opener); }

    // Empties the table, scans and shows the new list; no command is enabled until a row is chosen.
    void onButtonSearch();
    virtual SearchResults scanFolder() = 0;
    void onTableSelectionChanged();
    void onButtonShowInFinder();
    void onButtonCopyToFolder();
    void onButtonPreviewFile();
    void onButtonOpenFiles();

    const SearchResults& results() const { return theArray; }
    TableSearchForFiles& table() { return *m_table; }
    NSTableView* tableView() const;

  protected:
    void windowDidLoad() override;

    // Runs a search behind the "Scanning directories" wait window: Cancel is polled before each entry
    // of the walk, and pending events are handled after each file read so that a click arrives. The
    // result field shows each file read, or else each file listed.
    SearchResults scanWith(const std::function<SearchResults(const NSString& folder, bool subfolders,
                                                             const SearchHooks& hooks)>& search,
                           bool showFilesRead);
    void setResultText(const NSString& text);

  private:
    // The full paths of the selected rows, in row order.
    QStringList SelectedPaths() const;
    void EnableResultCommands(bool enabled);

    SearchResults theArray;
    std::unique_ptr<TableSearchForFiles> m_table;
    FileOpener m_opener;
};
