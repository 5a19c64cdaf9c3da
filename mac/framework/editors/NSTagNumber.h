// The binary value panels: the list of an element's SS, US, SL, UL, FL or FD numbers, whose entries are
// edited in the text value panels of their VR, and the read-only list. Their decisions live in TagNumberList.
#pragma once

#include "CStringA.h"
#include "NSTableView.h"
#include "NSWindowController.h"
#include "TagNumberList.h"

#include <QStringList>

class CDicomTag;

// Feeds a one-column table ("Value") from a list of texts.
class NSTableNumberValue : public NSTableViewDataSource
{
  public:
    void setValues(const QStringList& values) { arrayValues = values; }
    NSInteger numberOfRowsInTableView(NSTableView*) override { return arrayValues.size(); }
    // The row's text for the column "Value"; nothing past the end or for another column.
    QVariant tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column, NSInteger row) override;

    QStringList arrayValues;
};

// The number list panel: inserts, edits, deletes and reorders the values of a binary element.
class NSTagNumber : public NSWindowController
{
  public:
    explicit NSTagNumber(NSString nibName = QStringLiteral("NSTagNumber"));

    // Before the window loads.
    void setDICOMTag(const CDicomTag* tag) { theTag = tag; }
    // The value texts after the run; the caller reads them when it ended with 1.
    QStringList getValues() const;
    NSModalResponse runModal();

    void onButtonMoveFirst();
    void onButtonMovePrevious();
    void onButtonMoveNext();
    void onButtonMoveLast();
    void onButtonInsert();
    void onButtonEdit();
    void onButtonDelete();
    void onButtonOK();
    void onButtonCancel();
    void enableButtons();

    long closeCode = 0;
    const CDicomTag* theTag = nullptr;
    NSString theDescription;
    TagNumberList list;
    NSTableNumberValue tableNumberValue;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    // Reloads the table, selects list.selected and refreshes the buttons.
    void Refresh();
    void TakeSelection();
};

// Lists the numbers of a binary element without editing them.
class NSTagNumberViewer : public NSWindowController
{
  public:
    explicit NSTagNumberViewer(NSString nibName = QStringLiteral("NSTagNumberViewer"));
    void setDICOMTag(const CDicomTag* tag) { theTag = tag; }
    NSModalResponse runModal();
    void onButtonOK();

    long closeCode = 0;
    const CDicomTag* theTag = nullptr;
    NSString theDescription;
    QStringList arrayValues;
    NSTableNumberValue tableNumberValue;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
};

