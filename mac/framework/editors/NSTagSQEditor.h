// Edits one sequence element: its items, chosen by number, and the elements of the chosen item, each
// through EditTag, so a sequence inside an item opens a further editor on top of this one. The editor
// works on the caller's copy of the sequence; every command changes that copy at once and OK hands it
// back with its lengths settled, while Cancel or the close box leave the caller to throw it away.
#pragma once

#include "CStringA.h"
#include "NSEvent.h"
#include "NSWindowController.h"
#include "TableEditHeader.h"

#include <memory>

class CDicomFile;
class CDicomHeader;
class CDicomTag;
class NSComboBox;
class NSTableView;

class NSTagSQEditor : public NSWindowController
{
  public:
    explicit NSTagSQEditor(NSString nibName = QStringLiteral("NSTagSQEditor"));
    ~NSTagSQEditor() override;

    // Before the window loads: the sequence (the caller's copy, changed in place), the data set that
    // holds it (its VR mode gives the lengths) and the character set of the caller.
    void setDicomTag_ofDicomFile_withCodePage(CDicomTag* sequence, CDicomHeader* file, const CStringA& codePage);
    // 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    void flagsChanged(NSEvent& event) override;
    void onComboBlockSelectionChanged();
    void onButtonInsertBlock();
    void onButtonDeleteBlock();
    void onTableViewSelectionChanged() { enableButtons(); }
    void onButtonHideZeroLengthFields();
    void onButtonHidePrivateFields();
    void onButtonEditTag();
    void onButtonDeleteTag();
    void onButtonInsertTag();
    void onButtonCopyTag();
    void onButtonPasteTag();
    void onButtonHelp();
    void onButtonCancel();
    void onButtonOK();
    // Rebuilds the list of the chosen item.
    void setSQTag(CDicomTag* sequence);
    void enableButtons();
    void ensureVisibleGroup_andElement(unsigned short group, unsigned short element);

    // The chosen item, null without one.
    CDicomTag* currentItem() const;
    long currentItemIndex() const;
    const CStringA& codePage() const { return strCodePage; }

    long closeCode = 0;
    unsigned char nKeyState = 0;
    CDicomTag* pSQTag = nullptr;            // not owned
    CDicomHeader* pDicomFile = nullptr;     // not owned
    std::unique_ptr<CDicomFile> pSubFile;   // copies of the chosen item's elements, as listed
    CStringA strCodePage;                   // the chosen item's character set
    NSString theDescription;
    bool bExplicitSize = true;
    TableEditHeader tableHeader;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    bool Explicit() const;
    // A defined sequence length follows its items.
    void SettleSequenceLength();
    void FillCombo(long select);
    // Edits a child of the chosen item through a scratch data set; true when it changed.
    bool EditChild(CDicomTag* child);
    // The selected rows' elements in ascending order, up to the first that may not be deleted.
    std::vector<std::pair<unsigned short, unsigned short>> DeletableSelection();
    CDicomTag* ChildOfRow(unsigned long row);
    // The commands act on the first selected row.
    NSInteger FirstSelectedRow() const;
    NSComboBox* combo() const;
    NSTableView* table() const;

    CStringA strCallerCodePage;
};
