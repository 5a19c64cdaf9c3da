// Hides frames of a series from display and shows them again, with a preview of the frame under the
// table's selection. Changes reach the series at once; Cancel and the close box put back the
// visibility every frame had when the series was handed over, and at least one frame stays visible.
#pragma once

#include "NSWindowController.h"
#include "TableShowHideFrames.h"

#include <memory>
#include <vector>

class CDicomSeries;
class NSImage;

class NSShowHideFrames : public NSWindowController
{
  public:
    explicit NSShowHideFrames(NSString nibName = QStringLiteral("NSShowHideFrames"));
    ~NSShowHideFrames() override;

    // Keeps the series (borrowed) and the visibility of each of its frames.
    void setSeries(CDicomSeries* series);
    // Runs the window modally: 1 after OK; 0 after Cancel or the close box, with the saved visibility back.
    NSModalResponse runModal();

    void onTableSelectionChanged();
    void onButtonShow();
    // Hides the selected frames unless that would leave no frame visible, which is refused with a message.
    void onButtonHide();
    void onButtonShowAll();
    void onButtonCancel();
    void onButtonOK();
    void onButtonHelp();

    // The rows selected in the table, in ascending order.
    std::vector<unsigned long> selectedRows() const;
    // The picture shown in the preview; null when none.
    NSImage* previewImage() const { return imageDicom.get(); }
    TableShowHideFrames* tableShowHideFrames() { return &m_table; }

    long closeCode = 0;
    CDicomSeries* pSeries = nullptr;
    std::vector<bool> vcFrameVisible;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void Restore();
    void ShowPreview();
    TableShowHideFrames m_table;
    std::unique_ptr<NSImage> imageDicom;
};
