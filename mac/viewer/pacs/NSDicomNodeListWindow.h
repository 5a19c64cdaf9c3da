// What the modal windows that keep a list of remote DICOM nodes share (the network setup's node list,
// the DICOM printer setup): the table's row buttons and their enabling, insertion and editing through
// the node dialogs, deletion, reordering, the echo of the selected node, and the modal run that answers
// closeCode when the window closes.
#pragma once

#include "CStringA.h"
#include "DicomNodeTable.h"
#include "MacTypes.h"
#include "NSWindowController.h"

#include <optional>

class NSDicomNodeListWindow : public NSWindowController
{
  public:
    NSDicomNodeListWindow(NSString nibName, const char* tableName);

    NSModalResponse runModal();

    // Edit, Delete and Echo with a row in hand; First and Previous also need a row above it, Next and
    // Last a row below it.
    void enableButtons();
    void tableSelectionChanged() { enableButtons(); }
    void buttonInsert();
    void buttonEdit();
    void editSelected() { buttonEdit(); }
    void buttonDelete();
    void buttonMoveFirst();
    void buttonMovePrevious();
    void buttonMoveNext();
    void buttonMoveLast();
    void buttonCancel();

    NSTableView* tableView() const;

  protected:
    virtual DicomNodeTable& nodeTable() = 0;
    // Whether this list keeps a TLS flag per node (the node dialogs then offer it).
    virtual bool keepsTLS() const { return false; }
    // Connects the table and the row buttons (Insert, Edit, Delete, First, Previous, Next, Last, Cancel);
    // Echo and OK are the window's own.
    void connectNodeList();
    void windowWillClose() override;
    // The first selected row, -1 when the table has no rows or none is selected.
    NSInteger FirstSelectedRow() const;
    // C-ECHO of the selected node with the services' own calling title; nothing (no value) while an echo
    // runs or without a selected row. The node's values come back for the report.
    // failure, when given, receives why a failed echo failed.
    std::optional<bool> echoSelectedNode(NSString& title, NSString& address, NSInteger& port,
                                         CStringA* failure = nullptr);

    NSModalResponse closeCode = 0;
    bool isWorking = false;

  private:
    const char* m_tableName;
};
