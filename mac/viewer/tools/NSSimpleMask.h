// The user's convolution mask: a 7 x 7 grid of integer cells of which the chosen size (2x2, 3x3, 5x5
// or 7x7) is enabled, a divider that follows the sum of the cells and an offset. Preview and OK need
// every cell filled.
#pragma once

#include "CMaskList.h"
#include "NSFilterDialog.h"
#include "NSNotification.h"

class NSComboBox;
class NSTextField;

class NSSimpleMask : public NSFilterDialog, public NSTextFieldDelegate
{
  public:
    explicit NSSimpleMask(NSString nibName = QStringLiteral("NSSimpleMask"))
        : NSFilterDialog(std::move(nibName))
    {
    }

    void enable2X2Mask() { enableCells(3, 4); }
    void enable3X3Mask() { enableCells(3, 5); }
    void enable5X5Mask() { enableCells(2, 6); }
    void enable7X7Mask() { enableCells(1, 7); }
    void onComboSizeChanged();
    // Every enabled cell 1, every other 0, the divider their count: an averaging mask.
    void onButtonResetArray();
    void controlTextDidChange(const NSNotification& notification) override;
    // The divider := |sum of the enabled cells|, or 1 when they sum to 0.
    void updateDivider();
    void updateMaskList();

    // The cell of row and column (1 to 7).
    NSTextField* cell(int row, int column) const { return pEdit[row - 1][column - 1]; }

    CMaskList clMaskList;

  protected:
    void windowDidLoad() override;
    void collectParameters() override { updateMaskList(); }
    MCImage* filterImage(CImageProc& proc) override { return proc.CustomMask(clMaskList); }

  private:
    void setEditorArray();
    void enableCells(int first, int last);
    bool allCellsFilled() const;

    NSTextField* pEdit[7][7] = {};
};
