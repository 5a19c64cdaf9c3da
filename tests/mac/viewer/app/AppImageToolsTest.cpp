// The Filter menu's parameter dialogs and the histogram panel in the running shell: each dialog's
// result equals the series operation called directly, previews leave no trace once the dialog ends
// (also on frames that keep a single decoded image), the user mask's cells and divider, and the
// histogram's bins and selection against numpy.
#include "AppTestSupport.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "ICanvas.h"
#include "ITextMeasurer.h"
#include "MCImage.h"
#include "MCRegion.h"
#include "NSActionTarget.h"
#include "NSAdjustEdgeEnhancement.h"
#include "NSComboBox.h"
#include "NSGraphicsContext.h"
#include "NSHistogramPanel.h"
#include "NSHistogramView.h"
#include "NSMenu.h"
#include "NSSelectRadius.h"
#include "NSSelectRadiusAmountThreshold.h"
#include "NSSelectRadiusThreshold.h"
#include "NSSimpleMask.h"
#include "NSSlider.h"
#include "NSStepper.h"
#include "NSSubtraction.h"
#include "NSTextField.h"
#include "NSUserOptions.h"
#include "RecordingCanvas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace
{
QByteArray Python(const QStringList& args)
{
    return apptest::ImageToolFixtures(args);
}

// Runs the script to write a DICOM file of the given kind and returns its path. The size arguments
// are fixed, so two files of the same kind, frame count and options have equal pixels, which the
// dialog test relies on and checks first.
QString Write(QTemporaryDir& dir, const QString& name, const QString& kind, int frames,
              const QString& options = "{}")
{
    const QString path = dir.filePath(name);
    Python({QStringLiteral("write"), path, kind, QStringLiteral("24"), QStringLiteral("32"),
            QString::number(frames), options});
    return path;
}

using Launched = apptest::LaunchedShell;

// A signed frame of stored values -920 to 1840 beside padding -2000.
QString WritePadded(QTemporaryDir& dir)
{
    // The padding lies below the lowest real value, so a histogram that counted it would start at
    // -2000 and shift its bins.
    return Write(dir, QStringLiteral("pad.dcm"), QStringLiteral("s16"), 1,
                 QStringLiteral("{\"padding\": -2000, \"offset\": -920}"));
}

// Returns a copy of the rows, not a view of them, so a snapshot outlives the image it came from; a
// preview may free that image. A null image gives an empty array.
QByteArray Pixels(MCImage* image)
{
    if (!image) return {};
    // The rows only: the buffer's size counts its header too.
    return QByteArray(reinterpret_cast<const char*>(image->GetImageBits()),
                      int(image->GetLineWidth() * image->GetHeight()));
}

// Asks the series for its image at each call, since a preview, an undo or OK can put another image
// in its place.
QByteArray ActivePixels(CDicomSeries* series)
{
    return Pixels(series->GetImage());
}

template <class T> T* Outlet(QWidget* window, const char* name)
{
    return window->findChild<T*>(QString::fromLatin1(name));
}

void SetSlider(QWidget* window, const char* name, int value)
{
    auto* slider = Outlet<NSSlider>(window, name);
    ASSERT_NE(slider, nullptr) << name;
    slider->setIntValue(value);
    // Setting the value in code does not tell the dialog; the action does, as it would after a
    // user's drag.
    slider->sendAction();
}

// One row per dialog: its menu action, the parameters set in the window, and the same operation
// called directly on a second copy of the series.
struct DialogCase
{
    const char* action;
    std::function<void(QWidget*)> setUp;
    std::function<void(CDicomSeries*)> direct;
};
} // namespace

TEST(AppImageTools, EveryFilterDialogGivesTheDirectCallsPixelsAndItsPreviewShowsThem)
{
    QTemporaryDir dir;
    Launched shell;
    // Two files of the same pixels (and UIDs of their own): one filtered through the dialog, the other
    // by the series operation.
    const QString path = Write(dir, QStringLiteral("a.dcm"), QStringLiteral("s16"), 3);
    const QString twin = Write(dir, QStringLiteral("b.dcm"), QStringLiteral("s16"), 3);
    // The setUp and direct members carry the same numbers by hand, so a change to one needs the
    // same change in the other. Controls that setUp leaves alone keep the dialog's defaults, which
    // the direct call must spell out, such as the 0 after the horizontal offset of 3 in the
    // subtraction.
    const std::vector<DialogCase> cases = {
        {"onMenuFilterSmoothing:", [](QWidget* w) { SetSlider(w, "sliderRadius", 2); },
         [](CDicomSeries* s) { s->FilterSmoothing(2); }},
        {"OnMenuFilterMinMask:", [](QWidget* w) { SetSlider(w, "sliderRadius", 1); },
         [](CDicomSeries* s) { s->FilterMinMask(1); }},
        {"OnMenuFilterMaxMask:", [](QWidget* w) { SetSlider(w, "sliderRadius", 2); },
         [](CDicomSeries* s) { s->FilterMaxMask(2); }},
        {"OnMenuFilterMedianMask:", [](QWidget* w) { SetSlider(w, "sliderRadius", 1); },
         [](CDicomSeries* s) { s->FilterMedianMask(1); }},
        {"onMenuFilterLocalAveraging:",
         [](QWidget* w)
         {
             SetSlider(w, "sliderRadius", 2);
             SetSlider(w, "sliderThreshold", 300);
         },
         [](CDicomSeries* s) { s->FilterLocalAveraging(2, 300); }},
        {"onMenuFilterDustAndScratches:",
         [](QWidget* w)
         {
             SetSlider(w, "sliderRadius", 1);
             SetSlider(w, "sliderThreshold", 40);
         },
         [](CDicomSeries* s) { s->FilterDustAndScratches(1, 40); }},
        {"onMenuFilterUnsharpMask:",
         [](QWidget* w)
         {
             SetSlider(w, "sliderRadius", 2);
             SetSlider(w, "sliderAmount", 150);
             SetSlider(w, "sliderThreshold", 10);
         },
         [](CDicomSeries* s) { s->FilterUnsharpMask(2, 150, 10); }},
        {"onMenuFilterAdjustEdgeEnhancement:", [](QWidget* w) { SetSlider(w, "sliderAmount", 70); },
         [](CDicomSeries* s) { s->FilterAdjustEdgeEnhancement(70); }},
        {"onMenuFilterSubtraction:",
         [](QWidget* w)
         {
             auto* frame = Outlet<NSStepper>(w, "stepperMaskImage");
             frame->setIntValue(2);
             frame->sendAction();
             auto* x = Outlet<NSStepper>(w, "stepperOffsetX");
             x->setIntValue(3);
             x->sendAction();
             Outlet<QAbstractButton>(w, "checkInvert")->setChecked(true);
         },
         [](CDicomSeries* s) { s->FilterSubtraction(2, 3, 0, true); }},
        {"onMenuFilterSimpleMask:",
         [](QWidget* w)
         {
             // The name textField44 counts from 1 and is the middle of the 7 by 7 grid,
             // cells[3][3] in the direct call. The dialog starts with ones in the inner 3 by 3 and
             // its divider follows the sum, so typing 5 gives 8 + 5 = 13, the divider passed to
             // Fill.
             auto* centre = Outlet<NSTextField>(w, "textField44");
             EXPECT_TRUE(centre->typeStringValue(QStringLiteral("5")));
         },
         [](CDicomSeries* s)
         {
             int cells[7][7] = {};
             for (int r = 2; r <= 4; ++r)
                 for (int c = 2; c <= 4; ++c)
                     cells[r][c] = 1;
             cells[3][3] = 5;
             CMaskList list;
             list.Fill(cells, 13, 0, 1);
             s->FilterMask(list);
         }},
    };
    for (const DialogCase& c : cases)
    {
        // The direct copy is opened first, so the dialog's copy is the active series when the menu
        // command runs.
        CDicomSeries* direct = shell.open(twin);
        CDicomSeries* viaDialog = shell.open(path);
        ASSERT_TRUE(direct && viaDialog && direct != viaDialog) << c.action;
        ASSERT_EQ(ActivePixels(direct), ActivePixels(viaDialog));
        CDicomFrame* frame = viaDialog->GetFrame();
        const int undoSteps = frame->GetUndoCount();
        QByteArray previewed;
        shell.driver.answerModal(
            [&](QWidget* window)
            {
                c.setUp(window);
                NSMacTestDriver::click(Outlet<QAbstractButton>(window, "buttonPreview"));
                previewed = ActivePixels(viaDialog);
                // The preview is shown, not recorded.
                EXPECT_EQ(frame->GetUndoCount(), undoSteps) << c.action;
                NSMacTestDriver::click(Outlet<QAbstractButton>(window, "buttonOK"));
            });
        const QByteArray before = ActivePixels(viaDialog);
        ASSERT_TRUE(shell.perform(c.action)) << c.action;
        c.direct(direct);
        // Without this check a dialog and a direct call that both did nothing would count as
        // agreement.
        EXPECT_NE(ActivePixels(viaDialog), before) << c.action;
        EXPECT_EQ(ActivePixels(viaDialog), ActivePixels(direct)) << c.action;
        EXPECT_EQ(previewed, ActivePixels(direct)) << c.action;
        // OK applied the filter once, to the unfiltered image.
        EXPECT_EQ(frame->GetUndoCount(), undoSteps + 1) << c.action;
        // Closing both series makes the next case load the files again, so filters do not pile up
        // from case to case.
        shell.perform("onMenuFileCloseAll:");
    }
}

TEST(AppImageTools, PreviewThenCancelOrCloseLeavesTheFrameBitIdentical)
{
    QTemporaryDir dir;
    // A multi-frame ultrasound file keeps one decoded image per frame while undo is off: a preview
    // frees that image, so only a kept copy can be put back.
    for (const bool single : {false, true})
    {
        Launched shell;
        // After launching, which loads the stored option.
        CDicomFile::SetDisableUndoInUS(single);
        const QString path = Write(dir, QStringLiteral("us%1.dcm").arg(single), QStringLiteral("s16"), 3,
                                   QStringLiteral("{\"modality\": \"US\"}"));
        CDicomSeries* series = shell.open(path);
        ASSERT_NE(series, nullptr);
        CDicomFrame* frame = series->GetFrame();
        // Confirms that the option really selected the storage this round is about; otherwise both
        // rounds could run through the same path and still pass.
        ASSERT_EQ(frame->GetCreateSingleImage(), single);
        const QByteArray before = ActivePixels(series);
        const int steps = frame->GetUndoCount(), position = frame->GetUndoPosition();
        // Both endings run on the same series, so the second round also shows that the first left
        // a state from which a preview works again. The text "close box" names no button; it
        // selects window->close() below.
        for (const char* ending : {"buttonCancel", "close box"})
        {
            shell.driver.answerModal(
                [&](QWidget* window)
                {
                    SetSlider(window, "sliderRadius", 1);
                    NSMacTestDriver::click(Outlet<QAbstractButton>(window, "buttonPreview"));
                    const QByteArray first = ActivePixels(series);
                    EXPECT_NE(first, before);
                    // A second preview replaces the first; it is computed from the unfiltered pixels.
                    SetSlider(window, "sliderRadius", 3);
                    NSMacTestDriver::click(Outlet<QAbstractButton>(window, "buttonPreview"));
                    EXPECT_NE(ActivePixels(series), first);
                    if (QString::fromLatin1(ending) == "close box")
                        window->close();
                    else
                        NSMacTestDriver::click(Outlet<QAbstractButton>(window, ending));
                });
            ASSERT_TRUE(shell.perform("onMenuFilterSmoothing:"));
            EXPECT_EQ(ActivePixels(series), before) << ending << " single " << single;
            EXPECT_EQ(frame->GetUndoCount(), steps) << ending;
            // The count alone could match while the position had moved, and the next undo would
            // then restore the wrong step.
            EXPECT_EQ(frame->GetUndoPosition(), position) << ending;
        }
        // The restored frame still filters like a fresh one.
        shell.driver.answerModal([](QWidget* window)
                                 { NSMacTestDriver::click(Outlet<QAbstractButton>(window, "buttonOK")); });
        ASSERT_TRUE(shell.perform("OnMenuFilterMaxMask:"));
        EXPECT_NE(ActivePixels(series), before);
    }
    // The option is static and outlives the shell, so it is put back for the tests that run later
    // in this process.
    CDicomFile::SetDisableUndoInUS(false);
}

TEST(AppImageTools, ThresholdRunsOverTheStoredRangeAndTheMaskFrameStaysBelowTheFrameCount)
{
    QTemporaryDir dir;
    Launched shell;
    // Stored values -1100 to 1660: a range of 2760.
    CDicomSeries* series = shell.open(Write(dir, QStringLiteral("s16.dcm"), QStringLiteral("s16"), 4));
    ASSERT_NE(series, nullptr);
    // The range is 1660 - (-1100) = 2760. Local averaging starts in the middle, 2760 / 2 = 1380,
    // and dust and scratches at 0; both sliders end at the full range.
    for (const auto& [type, start] : {std::pair{0, 1380}, std::pair{1, 0}})
    {
        NSSelectRadiusThreshold dialog;
        dialog.setType(type);
        dialog.setSeries(series);
        ASSERT_NE(dialog.window(), nullptr);
        EXPECT_EQ(dialog.window()->windowTitle(),
                  type == 0 ? QStringLiteral("Local Averaging") : QStringLiteral("Dust And Scratches"));
        EXPECT_EQ(dialog.outlet<NSSlider>("sliderThreshold")->maxValue(), 2760);
        EXPECT_EQ(dialog.outlet<NSStepper>("stepperThreshold")->maxValue(), 2760);
        EXPECT_EQ(dialog.getThreshold(), start);
        EXPECT_EQ(dialog.outlet<NSTextField>("textThreshold")->intValue(), start);
    }
    NSSubtraction subtraction;
    subtraction.setSeries(series);
    ASSERT_NE(subtraction.window(), nullptr);
    auto* stepper = subtraction.outlet<NSStepper>("stepperMaskImage");
    // The mask is a frame index: four frames give 0 to 3. Setting 9 ends up as 3, so the filter is
    // not asked for a frame past the end.
    EXPECT_EQ(stepper->maxValue(), 3);
    stepper->setIntValue(9);
    stepper->sendAction();
    EXPECT_EQ(subtraction.getMaskImage(), 3);
}

TEST(AppImageTools, UserMaskKeepsItsCellsAndDividerInStep)
{
    QTemporaryDir dir;
    Launched shell;
    CDicomSeries* series = shell.open(Write(dir, QStringLiteral("u8.dcm"), QStringLiteral("u8"), 1));
    NSSimpleMask mask;
    mask.setSeries(series);
    ASSERT_NE(mask.window(), nullptr);
    auto* divider = mask.outlet<NSTextField>("textFieldDivider");
    // Lists the enabled cells as row * 10 + column, counted from 1, so "33" is row 3, column 3 and
    // "44" the centre of the 7 by 7 grid.
    const auto enabledCells = [&]
    {
        QStringList on;
        for (int r = 1; r <= 7; ++r)
            for (int c = 1; c <= 7; ++c)
                if (mask.cell(r, c)->isEnabled()) on << QString::number(r * 10 + c);
        return on.join(' ');
    };
    EXPECT_EQ(enabledCells(), QStringLiteral("33 34 35 43 44 45 53 54 55"));
    EXPECT_EQ(mask.cell(4, 4)->intValue(), 1);
    EXPECT_EQ(mask.cell(1, 1)->intValue(), 0);
    EXPECT_EQ(divider->intValue(), 9);
    EXPECT_EQ(mask.outlet<NSTextField>("textFieldOffset")->intValue(), 0);

    auto* size = mask.outlet<NSComboBox>("comboSize");
    size->clickItemAtIndex(0);
    // An even size has no centre cell; the 2 by 2 mask takes rows and columns 3 and 4, and its
    // four ones give the divider 4.
    EXPECT_EQ(enabledCells(), QStringLiteral("33 34 43 44"));
    EXPECT_EQ(divider->intValue(), 4);
    size->clickItemAtIndex(3);
    EXPECT_EQ(enabledCells().split(' ').size(), 49);
    // A sum of 49 means the newly enabled cells were filled with 1; cell (1, 1) held 0 while the
    // size was 3 by 3.
    EXPECT_EQ(divider->intValue(), 49);
    size->clickItemAtIndex(1);
    EXPECT_TRUE(mask.cell(4, 4)->typeStringValue(QStringLiteral("-1")));
    // Eight ones and a centre of -1 sum to 7.
    EXPECT_EQ(divider->intValue(), 7);
    for (const auto& [r, c] : {std::pair{3, 3}, std::pair{3, 4}, std::pair{3, 5}, std::pair{4, 3}})
        EXPECT_TRUE(mask.cell(r, c)->typeStringValue(QStringLiteral("-1")));
    // Five cells of -1 and four of 1 sum to -1, yet the divider shows 1: a negative sum is not
    // taken over as it is.
    EXPECT_EQ(divider->intValue(), 1);
    // -1 -1 -1 / -1 -1 1 / 1 1 2: the cells sum to 0.
    EXPECT_TRUE(mask.cell(5, 5)->typeStringValue(QStringLiteral("2")));
    // A sum of 0 also gives 1, since a mask's result is divided by this number.
    EXPECT_EQ(divider->intValue(), 1);

    auto* ok = mask.outlet<QAbstractButton>("buttonOK");
    auto* preview = mask.outlet<QAbstractButton>("buttonPreview");
    // An empty cell is not a number, so there is no mask to apply: both buttons are off until the
    // cell has a value again.
    EXPECT_TRUE(mask.cell(4, 5)->typeStringValue(QString()));
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(preview->isEnabled());
    EXPECT_TRUE(mask.cell(4, 5)->typeStringValue(QStringLiteral("2")));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(preview->isEnabled());
    EXPECT_TRUE(divider->typeStringValue(QStringLiteral("0")));
    // A typed 0 is accepted as input but the field ends up at 1, which keeps the divider usable.
    EXPECT_EQ(divider->intValue(), 1);
    // Fractions are refused in the cells.
    EXPECT_FALSE(mask.cell(4, 5)->typeStringValue(QStringLiteral("1.5")));
}

// ---------------------------------------------------------------- histogram

namespace
{
QJsonObject Oracle(const QString& path)
{
    return QJsonDocument::fromJson(Python({QStringLiteral("histogram"), path})).object();
}

QString ThresholdMask(const QString& path, int low, int high)
{
    // The script prints one character per pixel, in the same form and row order as SelectionMask,
    // so the two strings compare directly. Trimming drops the line end, which would otherwise make
    // them differ.
    return QString::fromLatin1(
        Python({QStringLiteral("threshold"), path, QString::number(low), QString::number(high)}).trimmed());
}

QString SelectionMask(CDicomSeries* series)
{
    CDicomFrame* frame = series->GetFrame();
    const MCImage* image = series->GetImage();
    QString bits;
    for (int y = 0; y < int(image->GetHeight()); ++y)
        for (int x = 0; x < int(image->GetWidth()); ++x)
            bits += frame->GetRegion()->IsInsideRegion(x, y) ? QLatin1Char('1') : QLatin1Char('0');
    return bits;
}

// Drawing is what places the handles, so the tests call this before they read rcMin, rcMax or
// rcGraph. The recorded operations are discarded. The fixed text size of 7 by 14 keeps the layout
// independent of installed fonts.
void Draw(NSView& view)
{
    FixedTextMeasurer measurer(7, 14);
    RecordingCanvas canvas(measurer);
    view.displayInCanvas(canvas);
}

// Sends press, move and release straight to the view, without the event queue, so the effect is
// complete when the function returns. In Qt a move names no button of its own and reports the held
// one in the button state; the release reports none held.
void Drag(QWidget* view, QPointF from, double dx)
{
    QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    const QPointF to = from + QPointF(dx, 0);
    QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(view, &release);
}
} // namespace

TEST(AppImageTools, HistogramOfSignedFrameWithPaddingEqualsNumpyAndSelectsItsThresholdMask)
{
    QTemporaryDir dir;
    Launched shell;
    // Stored values -920 to 1840 besides padding -2000: the lower start handle's value is -1.
    const QString path = WritePadded(dir);
    CDicomSeries* series = shell.open(path);
    ASSERT_NE(series, nullptr);
    const QJsonObject oracle = Oracle(path);

    NSHistogramPanel panel;
    panel.setDicomSeries(series);
    ASSERT_NE(panel.window(), nullptr);
    NSHistogramView* view = panel.view();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->bHasPaddingValue);
    EXPECT_EQ(view->nPaddingValue, -2000);
    EXPECT_EQ(view->nMinValue, oracle[QStringLiteral("min")].toInt());
    EXPECT_EQ(view->nMaxValue, oracle[QStringLiteral("max")].toInt());
    const QJsonArray bins = oracle[QStringLiteral("bins")].toArray();
    ASSERT_EQ(bins.size(), NSHistogramView::kBins);
    for (int i = 0; i < NSHistogramView::kBins; ++i)
        EXPECT_EQ(view->arHistogram[size_t(i)], uint32_t(bins[i].toInt())) << "bin " << i;
    // The handles start near one and two thirds of the 512 bins. A third of the range 2760 is 920,
    // so the lower handle lands near 0, at -1, and the upper near 920, at 916.
    EXPECT_EQ(view->nMin, 170);
    EXPECT_EQ(view->nMax, 340);
    ASSERT_EQ(panel.getMinValue(), -1);
    ASSERT_EQ(panel.getMaxValue(), 916);
    // The preview already selects the range between the handles.
    EXPECT_EQ(SelectionMask(series), ThresholdMask(path, -1, 916));

    // Dragging the upper handle; a jump past the limit leaves it where it was.
    Draw(*view);
    view->resize(view->size());
    const QPointF upper = view->rcMax.center();
    Drag(view, upper, 40);
    // One pixel of drag is one bin: 340 + 40 = 380.
    EXPECT_EQ(view->nMax, 380);
    const int high = panel.getMaxValue();
    EXPECT_EQ(SelectionMask(series), ThresholdMask(path, -1, high));
    // The handle has moved, so the view is drawn again before rcMax is used as the next starting
    // point.
    Draw(*view);
    Drag(view, view->rcMax.center(), 400);
    // 380 + 400 = 780 lies past the last bin, 511. The move is ignored as a whole, not cut to the
    // limit.
    EXPECT_EQ(view->nMax, 380);
    Draw(*view);
    Drag(view, view->rcMin.center(), -500);
    EXPECT_EQ(view->nMin, 170);
    // Only one preview step lies on top of the user's selection.
    EXPECT_EQ(SelectionMask(series), ThresholdMask(path, -1, high));
}

TEST(AppImageTools, SelectByHistogramAppliesOnOkEvenAtMinusOneAndCancelKeepsTheEarlierSelection)
{
    QTemporaryDir dir;
    Launched shell;
    const QString path = WritePadded(dir);
    CDicomSeries* series = shell.open(path);
    ASSERT_NE(series, nullptr);
    CRect corner(0, 0, 3, 3);
    // An existing selection is needed to tell a proper restore from simply clearing the region.
    series->NewRegion((unsigned long)series->GetActiveFrame(), corner);
    const QString earlier = SelectionMask(series);

    shell.driver.answerModal([](QWidget* window)
                             { NSMacTestDriver::click(Outlet<QAbstractButton>(window, "buttonCancel")); });
    ASSERT_TRUE(shell.perform("onMenuSelectByHistogram:"));
    EXPECT_EQ(SelectionMask(series), earlier);
    // The preview is removed and not just undone; a step left for redo would bring back a
    // selection the user cancelled.
    EXPECT_FALSE(series->GetFrame()->RegionCanRedo());

    shell.driver.answerModal([](QWidget* window)
                             { NSMacTestDriver::click(Outlet<QAbstractButton>(window, "buttonOK")); });
    ASSERT_TRUE(shell.perform("onMenuSelectByHistogram:"));
    EXPECT_EQ(SelectionMask(series), ThresholdMask(path, -1, 916));
    EXPECT_FALSE(series->GetFrame()->RegionCanRedo());
    // One undo step leads back to the earlier selection: the preview left none of its own.
    series->GetFrame()->UndoRegion();
    EXPECT_EQ(SelectionMask(series), earlier);
}

TEST(AppImageTools, HistogramOfEightBitAndFlatFramesAndAGraphWithoutWidth)
{
    QTemporaryDir dir;
    Launched shell;
    CDicomSeries* series = shell.open(Write(dir, QStringLiteral("u8.dcm"), QStringLiteral("u8"), 1));
    ASSERT_NE(series, nullptr);
    {
        NSHistogramPanel panel;
        panel.setDicomSeries(series);
        ASSERT_NE(panel.window(), nullptr);
        NSHistogramView* view = panel.view();
        EXPECT_EQ(view->nMinValue, 0);
        EXPECT_EQ(view->nMaxValue, 255);
        EXPECT_EQ(panel.getMinValue(), 85);
        EXPECT_EQ(panel.getMaxValue(), 170);
        // Each 8-bit value fills two neighbouring bins.
        for (int g = 0; g < 256; ++g)
            EXPECT_EQ(view->arHistogram[size_t(2 * g)], view->arHistogram[size_t(2 * g + 1)]) << g;
        // At least one bin is filled, or the comparison of pairs would also hold for a histogram
        // of zeros. Bin 240 belongs to value 120.
        EXPECT_GT(view->arHistogram[240], 0u);

        // A graph without width draws no column.
        FixedTextMeasurer measurer(7, 14);
        RecordingCanvas canvas(measurer);
        NSGraphicsContext context(canvas);
        // The two draw functions take no canvas and use the current context, so it has to be set
        // before they are called directly.
        NSGraphicsContext::setCurrentContext(&context);
        view->drawHistogram(NSRect(10, 10, 0, 100));
        view->drawColorBar(NSRect(10, 10, 0, 18));
        EXPECT_TRUE(canvas.Ops().empty());
        view->drawHistogram(NSRect(10, 10, 512, 100));
        EXPECT_EQ(canvas.Ops().size(), 512u);
        // Cleared before the block ends, because the context and canvas are locals and the current
        // pointer would outlive them.
        NSGraphicsContext::setCurrentContext(nullptr);
    }
    shell.perform("onMenuFileCloseAll:");

    // Every pixel alike: no range, no handles, no drag, and OK selects nothing.
    CDicomSeries* flat = shell.open(Write(dir, QStringLiteral("flat.dcm"), QStringLiteral("flat"), 1));
    ASSERT_NE(flat, nullptr);
    NSHistogramPanel panel;
    panel.setDicomSeries(flat);
    ASSERT_NE(panel.window(), nullptr);
    NSHistogramView* view = panel.view();
    EXPECT_FALSE(view->hasRange());
    EXPECT_EQ(view->nMin, 0);
    EXPECT_EQ(*std::max_element(view->arHistogram.begin(), view->arHistogram.end()), 0u);
    Draw(*view);
    // The point is where the lower handle sits on a frame with a range, at bin 170; -1 means that
    // no handle was hit.
    EXPECT_EQ(view->getControlPoint(NSPoint(view->rcGraph.left() + 170, view->rcGraph.bottom() + 26)), -1);
    shell.driver.answerModal([](QWidget* window)
                             { NSMacTestDriver::click(Outlet<QAbstractButton>(window, "buttonOK")); });
    ASSERT_TRUE(shell.perform("onMenuSelectByHistogram:"));
    // Without a range there are no limits to select between, so OK leaves the frame without a
    // region instead of selecting its identical pixels.
    EXPECT_FALSE(flat->GetFrame()->GetRegion()->Exists());
}
