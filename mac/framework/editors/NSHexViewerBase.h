// The base of the hex panels: a byte buffer shown in the byte grid, its size and the readout list of
// the value at the grid's cursor. Subclasses decide who owns the buffer and what a click means.
#pragma once

#include "MacTypes.h"
#include "NSHexView.h"
#include "NSWindowController.h"
#include "TableHexValue.h"

#include <cstdint>
#include <functional>

class NSScrollView;
class NSTableView;
class NSTextField;

class NSHexViewerBase : public NSWindowController, public NSHexViewResponder
{
  public:
    explicit NSHexViewerBase(NSString nibName);

    // No buffer, length 0.
    virtual void initialize();
    // Stores the buffer (not copied); once the window is loaded also shows it, renewing the grid's saved
    // copy when it is another buffer than before, and tells the subclass.
    void setData_ofSize(unsigned char* data, uint64_t size);
    unsigned char* getData() const { return pData; }
    uint64_t getDataSize() const { return nDataSize; }

    // A click in the grid; nothing here.
    void hexValueChanged() override {}

    // Shows the window modally and answers the code its close ended with.
    NSModalResponse runModal();

    NSTextField* textFieldSize() const;
    NSScrollView* scrollView() const;
    NSHexView* hexView() const;
    // The table that shows the readouts (the subclasses name their own tables).
    NSTableView* readoutTable() const;
    TableHexValue& tableHexValue() { return m_tableHexValue; }

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
    // "%ld (Bytes)" of the length in the size field.
    void showSize();
    // Runs the action when the window's push button of that name is clicked.
    void connectButton(const char* name, std::function<void()> action);
    // Brings the panel's window to the front (after a modal panel of its own).
    void bringToFront();

    unsigned char* pData = nullptr;
    uint64_t nDataSize = 0;

  private:
    TableHexValue m_tableHexValue;
};
