// The filter parameter dialogs driven as the user drives them: limits from the image, sliders and spins,
// previews on the active frame and the frame's image given back, also in single-image mode.
#include "CDicomDoc.h"
#include "CDicomFrame.h"
#include "CDlgAmount.h"
#include "CDlgRadius.h"
#include "CDlgRadiusAmountThreshold.h"
#include "CDlgRadiusThreshold.h"
#include "CImageProc.h"
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"
#include "ImageDialogFiles.h"
#include "MCImage.h"
#include "MCRegion.h"
#include "QtConvert.h"

#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <vector>

namespace
{
// Takes the whole block of GetImageSize bytes, not just the pixels, so a change outside the pixel
// data shows too. A null image gives an empty vector.
std::vector<uint8_t> Bytes(MCImage* p)
{
    return p ? std::vector<uint8_t>(p->GetImage(), p->GetImage() + p->GetImageSize())
             : std::vector<uint8_t>();
}

// Takes the pixel rows only, at their full line width, padding included. The image must not be
// null. The cast makes the product size_t, so it is not limited to 32 bits.
std::vector<uint8_t> Pixels(MCImage* p)
{
    const size_t n = static_cast<size_t>(p->GetLineWidth()) * p->GetHeight();
    return std::vector<uint8_t>(p->GetImageBits(), p->GetImageBits() + n);
}

QSlider* Slider(CDialog& d, int id)
{
    // The cast gives null when the control is not a slider, so a wrong id or template fails at the
    // caller's first use.
    return qobject_cast<QSlider*>(d.GetDlgItem(id)->GetWidget());
}

QString Box(CDialog& d, int id)
{
    return qobject_cast<QLineEdit*>(d.GetDlgItem(id)->GetWidget())->text();
}

void Spin(CDialog& d, int id, bool up)
{
    // The arrows are child buttons found by object name, "up" or "down". A failed assert leaves
    // only this helper; the calling test goes on.
    auto* arrow = d.GetDlgItem(id)->GetWidget()->findChild<QToolButton*>(up ? "up" : "down");
    ASSERT_NE(arrow, nullptr);
    arrow->click();
}

// Moves a slider as the user drags it.
void Drag(CDialog& d, int id, int value)
{
    // Qt clamps the position to the slider's range, so a value past the end lands on the end.
    Slider(d, id)->setSliderPosition(value);
}

// Computes the reference result by calling the image operation directly, without any dialog, so
// that a preview can be compared with it byte for byte. A null region stands for no selection.
std::vector<uint8_t> Expected(MCImage* source, MCRegion* region,
                              const std::function<MCImage*(CImageProc&)>& op)
{
    MCImage copy(source);
    CImageProc proc(&copy, region);
    // The rectangle names the last column and row, hence the minus one: a 100 by 80 image gives 0,
    // 0, 99, 79.
    proc.SetRect(CRect(0, 0, static_cast<int>(copy.GetWidth()) - 1, static_cast<int>(copy.GetHeight()) - 1));
    // The operation hands back a new image that is owned here; a null result becomes an empty
    // vector, which no real preview matches.
    std::unique_ptr<MCImage> result(op(proc));
    return result ? Pixels(result.get()) : std::vector<uint8_t>();
}
} // namespace

TEST(FilterDialogs, LargestRadiusFollowsTheImageSize)
{
    CWinTestDriver driver;
    struct Case
    {
        const char* file;
        int maxRadius;
    } cases[] = {{"tall.dcm", 9}, {"tiny.dcm", 1}, {"large.dcm", 12}};
    for (const Case& c : cases)
    {
        auto pSeries = OpenImageSeries(c.file);
        CDicomDoc doc;
        CDlgRadius dlg(98764, &doc, pSeries.get(), nullptr);
        dlg.m_strTitle = u"Smoothing";
        // Stays -1 if the handler never runs, so the check after DoModal would fail.
        int sliderMax = -1;
        // The handler is registered before DoModal, which runs it while the dialog is open. It has
        // to end the dialog itself with a command, and the controls are read in here because they
        // belong to the open dialog.
        driver.AnswerModal(
            [&](CDialog& d)
            {
                sliderMax = Slider(d, 5807)->maximum();
                EXPECT_EQ(Slider(d, 5807)->minimum(), 1);
                EXPECT_EQ(Box(d, 7037), "1");
                // The spin stops at both ends.
                Spin(d, 6013, false);
                EXPECT_EQ(Box(d, 7037), "1");
                // 15 clicks are more than the largest limit of 12, so every file reaches its own
                // end: tall.dcm stops at 9 and tiny.dcm never leaves 1.
                for (int i = 0; i < 15; ++i)
                    Spin(d, 6013, true);
                EXPECT_EQ(Box(d, 7037), QString::number(c.maxRadius));
                EXPECT_EQ(Slider(d, 5807)->value(), c.maxRadius);
                d.SendMessage(WM_COMMAND, IDOK);
            });
        EXPECT_EQ(dlg.DoModal(), IDOK) << c.file;
        EXPECT_EQ(dlg.m_nMaxRadius, c.maxRadius) << c.file;
        EXPECT_EQ(sliderMax, c.maxRadius) << c.file;
        EXPECT_EQ(dlg.m_nRadius, c.maxRadius) << c.file;
    }
    // The shorter side decides: 26 by 400 gives 12. The result never falls below 1, even for 0 by
    // 0, so the slider keeps a valid range, and 28 by 28 still gives 12.
    const std::pair<std::pair<unsigned, unsigned>, int> limits[] = {
        {{0, 0}, 1}, {{3, 9}, 1}, {{4, 4}, 1}, {{6, 6}, 2}, {{26, 400}, 12}, {{27, 27}, 12}, {{28, 28}, 12}};
    for (const auto& [size, radius] : limits)
        EXPECT_EQ(CDlgFilterParameters::GetMaxRadius(size.first, size.second), radius) << size.first;
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(FilterDialogs, WithoutAnImageTheRadiusDialogEndsAtOnceAndTheOthersOnlyClose)
{
    CWinTestDriver driver;
    CDicomDoc doc;
    CDlgRadius radius(98764, &doc, nullptr, nullptr);
    // No handler is registered for this dialog: it must return -1 without opening, or the
    // unanswered count at the end would rise.
    EXPECT_EQ(radius.DoModal(), -1);
    CDlgRadiusAmountThreshold unsharp(&doc, nullptr, nullptr);
    driver.AnswerModal(
        [](CDialog& d)
        {
            // A preview with no image must do nothing and leave the dialog open, so that the
            // Cancel after it still sets the result.
            d.SendMessage(WM_COMMAND, 8001);
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
    EXPECT_EQ(unsharp.DoModal(), IDCANCEL);
    EXPECT_EQ(unsharp.m_nMaxRadius, 1);
    EXPECT_EQ(unsharp.m_nMaxThreshold, 0);
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(FilterDialogs, ThresholdRangeAndStartByMode)
{
    CWinTestDriver driver;
    auto pSeries = OpenImageSeries("grey8.dcm");
    MCImage* pImage = pSeries->GetFrame()->GetImage();
    // The slider's end and the starting value checked below depend on this range, so the sample's
    // values are pinned first.
    ASSERT_EQ(pImage->GetMinValue(), 0);
    ASSERT_EQ(pImage->GetMaxValue(), 255);
    CDicomDoc doc;
    for (int mode : {0, 1})
    {
        CDlgRadiusThreshold dlg(98765, &doc, pSeries.get(), nullptr);
        dlg.m_nMode = mode;
        driver.AnswerModal(
            [&](CDialog& d)
            {
                EXPECT_EQ(Slider(d, 5808)->maximum(), 255);
                // Mode 0 starts in the middle, 255 / 2 = 127 rounded down; mode 1 starts at 0.
                EXPECT_EQ(Slider(d, 5808)->value(), mode == 0 ? 127 : 0);
                EXPECT_EQ(Box(d, 7038), mode == 0 ? "127" : "0");
                d.SendMessage(WM_COMMAND, IDCANCEL);
            });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }

    // Unsharp mask: the threshold stops at 0 without moving the radius; the amount spin passes the
    // slider's end, and any slider move brings the amount back to the slider.
    CDlgRadiusAmountThreshold unsharp(&doc, pSeries.get(), nullptr);
    driver.AnswerModal(
        [&](CDialog& d)
        {
            // Each parameter has a slider, a spin and a box: 5807, 6013 and 7037 for the radius,
            // 5808, 6014 and 7038 for the threshold, 5809, 6015 and 7039 for the amount.
            EXPECT_EQ(Box(d, 7038), "0");
            EXPECT_EQ(Box(d, 7039), "100");
            Spin(d, 6013, true);
            Spin(d, 6014, false);
            EXPECT_EQ(Box(d, 7038), "0");
            EXPECT_EQ(Box(d, 7037), "2");
            Drag(d, 5809, 500);
            EXPECT_EQ(Box(d, 7039), "500");
            Spin(d, 6015, true);
            EXPECT_EQ(Box(d, 7039), "501");
            EXPECT_EQ(Slider(d, 5809)->value(), 500);
            // Moving the threshold slider reads the amount slider again, which still stands at
            // 500, so the 501 from the spin is lost and OK returns 500.
            Drag(d, 5808, 7);
            EXPECT_EQ(Box(d, 7039), "500");
            EXPECT_EQ(Box(d, 7038), "7");
            d.SendMessage(WM_COMMAND, IDOK);
        });
    EXPECT_EQ(unsharp.DoModal(), IDOK);
    EXPECT_EQ(unsharp.m_nRadius, 2);
    EXPECT_EQ(unsharp.m_nAmount, 500);
    EXPECT_EQ(unsharp.m_nThreshold, 7);

    CDlgAmount amount(&doc, pSeries.get(), nullptr);
    driver.AnswerModal(
        [&](CDialog& d)
        {
            EXPECT_EQ(Slider(d, 5809)->maximum(), 100);
            Spin(d, 6015, false);
            EXPECT_EQ(Box(d, 7039), "0");
            // One step down has reached 0, so 102 clicks would give 102 without a limit. Here the
            // spin does stop at the slider's end, unlike in the unsharp dialog.
            for (int i = 0; i < 102; ++i)
                Spin(d, 6015, true);
            EXPECT_EQ(Box(d, 7039), "100");
            d.SendMessage(WM_COMMAND, IDOK);
        });
    EXPECT_EQ(amount.DoModal(), IDOK);
    EXPECT_EQ(amount.m_nAmount, 100);
    EXPECT_EQ(driver.unansweredModals, 0);
}

// Two previews with different radii, then Cancel: the frame shows each result computed from the source,
// and after Cancel its own image, byte for byte, with no undo step; in single-image mode too.
TEST(FilterDialogs, PreviewsComeFromTheSourceAndCancelGivesTheFrameBackUnchanged)
{
    CWinTestDriver driver;
    struct Case
    {
        const char* file;
        bool single;
    } cases[] = {{"large.dcm", false}, {"us.dcm", true}};
    for (const Case& c : cases)
    {
        SingleImageScope single;
        auto pSeries = OpenImageSeries(c.file);
        // Makes sure the two files really cover both modes; otherwise the single-image branch
        // below could pass without testing it.
        ASSERT_EQ(pSeries->GetCreateSingleImage(), c.single) << c.file;
        CDicomFrame* pFrame = pSeries->GetFrame();
        MCImage* pOwn = pFrame->GetImage();
        ASSERT_NE(pOwn, nullptr);
        const std::vector<uint8_t> before = Bytes(pOwn);
        const int undo = pFrame->GetUndoCount();
        // Both references are computed before the dialog opens, while the frame still shows its
        // source image.
        const auto blur3 = Expected(pOwn, nullptr, [](CImageProc& p) { return p.Unsharp(3, 100, 0); });
        const auto blur1 = Expected(pOwn, nullptr, [](CImageProc& p) { return p.Unsharp(1, 100, 0); });
        // If the two results were equal, a second preview that changed nothing would go unnoticed.
        ASSERT_NE(blur3, blur1);

        CDicomDoc doc;
        CDlgRadiusAmountThreshold dlg(&doc, pSeries.get(), nullptr);
        driver.AnswerModal(
            [&](CDialog& d)
            {
                Drag(d, 5807, 3);
                d.SendMessage(WM_COMMAND, 8001);
                EXPECT_EQ(Pixels(pFrame->GetImage()), blur3) << c.file;
                // Two steps down take the radius from 3 to 1. The next preview must equal blur1,
                // which it would not if it were computed from the first preview's result.
                Spin(d, 6013, false);
                Spin(d, 6013, false);
                d.SendMessage(WM_COMMAND, 8001);
                EXPECT_EQ(Pixels(pFrame->GetImage()), blur1) << c.file;
                EXPECT_EQ(pFrame->GetUndoCount(), undo);
                d.SendMessage(WM_COMMAND, IDCANCEL);
            });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(Bytes(pFrame->GetImage()), before) << c.file;
        // Outside single-image mode the very same image object must come back; in that mode only
        // its bytes are compared.
        if (!c.single) { EXPECT_EQ(pFrame->GetImage(), pOwn); }
        EXPECT_EQ(pFrame->GetUndoCount(), undo);
        EXPECT_FALSE(pFrame->CanUndo() && pFrame->GetUndoCount() != undo);
        // Other frames are untouched, and the next frame and back show the same image.
        if (c.single)
        {
            // Stepping away and back must give the original bytes again, so no preview result may
            // linger in the series.
            pSeries->NextFrame();
            pSeries->PreviousFrame();
            EXPECT_EQ(Bytes(pSeries->GetFrame()->GetImage()), before);
        }
    }
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(FilterDialogs, PreviewUnderARectangularSelectionChangesOnlyItsPixels)
{
    CWinTestDriver driver;
    auto pSeries = OpenImageSeries("large.dcm");
    CDicomFrame* pFrame = pSeries->GetFrame();
    MCImage* pOwn = pFrame->GetImage();
    const std::vector<uint8_t> before = Pixels(pOwn);
    CRect rc(100, 50, 199, 149);
    pFrame->GetRegion()->NewRegion(rc);
    // With everything selected there would be no outside pixels, and the check on them would prove
    // nothing.
    ASSERT_FALSE(pFrame->GetRegion()->IsAllSelected());

    CDicomDoc doc;
    CDlgRadius dlg(98802, &doc, pSeries.get(), nullptr);
    // Mode 3 has to run the median filter, as the comparison with Median(2) below shows.
    dlg.m_nMode = 3;
    std::vector<uint8_t> shown;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            Drag(d, 5807, 2);
            d.SendMessage(WM_COMMAND, 8001);
            // Taken before OK, because closing the dialog puts the frame's own image back.
            shown = Pixels(pFrame->GetImage());
            d.SendMessage(WM_COMMAND, IDOK);
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nRadius, 2);
    ASSERT_EQ(shown.size(), before.size());
    const unsigned width = pOwn->GetWidth(), line = pOwn->GetLineWidth();
    int changedInside = 0, changedOutside = 0;
    for (unsigned y = 0; y < pOwn->GetHeight(); ++y)
        for (unsigned x = 0; x < width; ++x)
        {
            // Pixels are two bytes wide here, and rows are a line width apart: x = 100 in row 50
            // is at 50 * line + 200. A sample with another pixel size would need a different step.
            const size_t at = y * line + x * 2;
            const bool differs = shown[at] != before[at] || shown[at + 1] != before[at + 1];
            // PtInRect leaves out the right and bottom edges, so column 199 and row 149 are added
            // by hand.
            const bool inside = rc.PtInRect(CPoint(x, y)) || (int(x) == rc.right || int(y) == rc.bottom);
            (inside ? changedInside : changedOutside) += differs;
        }
    EXPECT_EQ(changedOutside, 0);
    // The selection holds 100 by 100 = 10000 pixels; more than half must change, so a filter that
    // barely acts fails.
    EXPECT_GT(changedInside, 5000);
    EXPECT_EQ(shown, Expected(pOwn, pFrame->GetRegion(), [](CImageProc& p) { return p.Median(2); }));
    // OK gives the frame its own image back too: the document runs the filter after the dialog.
    EXPECT_EQ(pFrame->GetImage(), pOwn);
    EXPECT_EQ(Pixels(pOwn), before);
}
