// The hex viewer of one frame of a Pixel Data element: its native frames, or its fragments after the
// offset table, chosen in a combo box, with the readouts and an export of the bytes shown.
#pragma once

#include "NSHexViewerBase.h"

class CDicomTag7FE0;
class NSComboBox;

class NSFrameHEXViewer : public NSHexViewerBase
{
  public:
    explicit NSFrameHEXViewer(NSString nibName = QStringLiteral("NSFrameHEXViewer"));

    // No buffer, length 0, no element.
    void initialize() override;
    // Before the window loads; the element stays the caller's and must outlive the run.
    void setDicomTag(CDicomTag7FE0* tag) { pDicomTag = tag; }
    void onComboFrameSelectionChanged();
    void hexValueChanged() override;
    void onButtonExportToFile();
    void onButtonHelp();
    void onButtonOK();

    NSComboBox* comboFrame() const;
    NSTableView* tableView() const { return readoutTable(); }

    // The export of the value editor too: the bytes into a ".bin" file the user names.
    static void exportBytes(const unsigned char* data, uint64_t size);

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    CDicomTag7FE0* pDicomTag = nullptr; // not owned
};
