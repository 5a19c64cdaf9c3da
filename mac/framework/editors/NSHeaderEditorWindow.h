// What the header, file and series editors share: a working copy of a header listed in the editable
// table, and the commands on it (edit, delete, insert, copy, paste, copy value, UID generator, template,
// text export) with the buttons they enable. Elements that say how the file is encoded or how its pixel
// data reads are refused however they arrive (edit, insert, paste, template), so an editor that writes
// image files never changes them behind the pixels.
#pragma once

#include "CStringA.h"
#include "NSEvent.h"
#include "NSHeaderListWindow.h"
#include "TableEditHeader.h"

#include <functional>
#include <memory>

class CDicomFile;
class CDicomTag;

class NSHeaderEditorWindow : public NSHeaderListWindow
{
  public:
    explicit NSHeaderEditorWindow(NSString nibName);
    ~NSHeaderEditorWindow() override;

    // nKeyState follows the Control key: with it down Edit skips the special value panels.
    void flagsChanged(NSEvent& event) override;

    void onSelectionChanged() { enableButtons(); }
    void onButtonEditTag();
    void onButtonDeleteTag();
    void onButtonInsertTag();
    void onButtonCopyTag();
    void onButtonPasteTag();
    void onButtonCopyValue() { copyFirstSelectedValue(); }
    void onButtonUIDGenerator();
    void onButtonInsertTemplate();
    void onButtonExportToTextFile();

    // The window run modally; its closeCode.
    NSModalResponse runModal();
    // Save (where the window has one) follows isEdited.
    virtual void enableButtons();
    // Asks whether a new sequence gets an explicit length.
    bool explicitSQSize();
    // Selects the element's row alone and centres it; nothing when no row shows it.
    void ensureVisibleGroup_andElement(long group, long element);

    TableEditHeader& editTable() { return m_editTable; }
    // The first selected row, -1 without a selection.
    long firstSelectedRow() const;

    // The working copy the table shows and the commands change.
    std::unique_ptr<CDicomFile> pFile;
    bool isEdited = false;
    unsigned char nKeyState = 0;
    long closeCode = 0;

  protected:
    // OK: with unsaved edits the user is asked the question first, and a yes runs save (which decides
    // whether the window closes); otherwise the window closes with code 1.
    void saveOrClose(const NSString& question, const std::function<void()>& save);
    // Once the window has loaded: the table, its filters, the buttons and the double click.
    void loadEditor(bool imageNonEditable);
    // The table lists the working copy again (none after it was dropped) and the buttons follow.
    void showWorkingCopy();
    void reloadTable();
    void headerListChanged() override { enableButtons(); }
    // The value editor of the element (the header may not hold it yet); true when it wrote a value.
    virtual bool editElement(CDicomTag* tag);
    // Elements a paste or a template may set in the working copy.
    virtual bool acceptsElement(unsigned short group, unsigned short element) const;

  private:
    CDicomTag* TagOfRow(long row) const;
    // Gives each element to the working copy's AddTag; the ones refused are counted, and told once.
    bool AddElements(const std::vector<CDicomTag*>& elements);
    void Enable(const char* name, bool on) const;

    TableEditHeader m_editTable;
};
