// The eight rectangles an anonymisation paints over (1-4 for files with one frame, 5-8 for files with
// more), edited as 32 coordinate fields; the caller hands them in and takes them back after OK, and
// the window can save the fields under "Anonymizing Rectangles" and load them back.
#pragma once

#include "CRect.h"
#include "NSWindowController.h"

#include <array>

class NSTextField;

class NSAnonymizingRectangles : public NSWindowController
{
  public:
    static constexpr int kRectangles = 8;
    static constexpr int kFields = 4 * kRectangles;

    explicit NSAnonymizingRectangles(NSString nibName = QStringLiteral("NSAnonymizingRectangles"));

    void setRectangles(const CRect* rectangles);
    void getRectangles(CRect* rectangles) const;

    // Runs the window modally: 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    void onButtonClearRect(int rectangle); // 1 to 8
    void onButtonLoad();
    void onButtonSave();
    void onButtonOK();
    void onButtonCancel();
    void onButtonHelp();

    std::array<CRect, kRectangles> rcRect{};
    long closeCode = 0;
    // Rectangle 1 X1, Y1, X2, Y2, rectangle 2 X1, ... : the order of every loop and of the stored form.
    std::array<NSTextField*, kFields> textField{};

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    static int* Coordinate(CRect& r, int i);
    int FieldValue(int i) const;
};
