// Browses the built-in data dictionary, all groups or one, and finds entries by a piece of their
// description. In view mode the user only looks; in select mode the caller reads back the group and
// element of the chosen row after OK.
#pragma once

#include "NSNotification.h"
#include "NSWindowController.h"
#include "TableTagDictionary.h"

class NSComboBox;
class NSTableView;
class NSTextField;
class QAbstractButton;
class QCheckBox;
class QLabel;

class NSTagDictionary : public NSWindowController, public NSTextFieldDelegate
{
  public:
    explicit NSTagDictionary(NSString nibName = QStringLiteral("NSTagDictionary"));

    // The entry to show selected (also before the window loads: loading selects it).
    void setSelectedGroup_andElement(long group, long element);
    // View mode hides Cancel; select mode (the default) hands back the chosen entry.
    void setViewMode(bool view);
    long getGroup() const { return group; }
    long getElement() const { return element; }
    // 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    void checkShowGroup();
    void comboSelectionChanged();
    void tableSelectionChanged();
    void buttonFindNext();
    void buttonFindPrevious();
    void buttonHelp();
    void buttonOK();
    void buttonCancel();
    // The search field: the not-found notice goes, the Find buttons follow the text.
    void controlTextDidChange(const NSNotification& notification) override;

    void fillGroupCombo();
    void checkOKButton();
    void ensureVisible();

    QCheckBox* checkBoxShowGroup() const;
    NSComboBox* comboGroup() const;
    QAbstractButton* buttonFindNextControl() const;
    QAbstractButton* buttonFindPreviousControl() const;
    QLabel* labelNotFount() const;
    NSTextField* editDescription() const;
    QAbstractButton* buttonOKControl() const;
    QAbstractButton* buttonCancelControl() const;
    NSTableView* tableView() const;
    TableTagDictionary& tableTagDictionary() { return m_table; }

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    // From the first selected row on, the next or previous row whose description holds the text.
    void Find(bool forward);
    void Found(long row);
    // The number in a Group or Element cell ("0x%04X"); -1 when the cell holds none.
    long CellNumber(const char* identifier, long row);

    long closeCode = 0;
    long group = 0;
    long element = 0;
    // Our table holds the command group 0000, so (0000,0000) is a real entry: only a preselection the
    // caller made selects a row.
    bool preselected = false;
    bool viewMode = false;
    TableTagDictionary m_table;
};
