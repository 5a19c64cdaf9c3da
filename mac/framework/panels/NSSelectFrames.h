// Marks frames of one multi-frame file (for removal), with a preview of the frame under the table's
// selection; OK needs at least one marked frame.
#pragma once

#include "NSWindowController.h"
#include "TableSelectFrames.h"

#include <memory>
#include <vector>

class CDicomFile;
class NSImage;

class NSSelectFrames : public NSWindowController
{
  public:
    explicit NSSelectFrames(NSString nibName = QStringLiteral("NSSelectFrames"));
    ~NSSelectFrames() override;

    // Keeps the file (borrowed); the marks become one 0 per frame of the file.
    void setDicomFile(CDicomFile* file);
    // The file's frames the table lists, by their numbers in the file, one row each in this order
    // (frames removed from the series earlier are left out); empty lists every frame of the file.
    void setFrameNumbers(std::vector<int> numbers);
    // Per row of the list, whether its frame is hidden from the views (shown as such).
    void setHiddenRows(std::vector<char> hidden);
    // Runs the window modally: 1 after OK with marked frames; 0 after Cancel or the close box. The
    // table shows the marks vSelected holds when the run starts.
    NSModalResponse runModal();

    void onTableSelectionChanged();
    void onButtonSelect();
    void onButtonDeselect();
    // Closes with 1 when a frame is marked; otherwise warns and stays open.
    void onButtonOK();
    void onButtonCancel();
    void onButtonHelp();

    std::vector<unsigned long> selectedRows() const;
    NSImage* previewImage() const { return imageDicom.get(); }
    TableSelectFrames* tableSelectFrames() { return &m_table; }

    long closeCode = 0;
    CDicomFile* pFile = nullptr;
    // One per frame of the file: 1 marked, 0 not; the caller reads it after the run and may reset it.
    std::vector<signed char> vSelected;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    // The file's frame number a row of the table shows.
    unsigned long FrameOfRow(unsigned long row) const;
    void Mark(signed char value);
    void ShowPreview();
    TableSelectFrames m_table;
    std::unique_ptr<NSImage> imageDicom;
};
