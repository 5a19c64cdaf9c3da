// The sample disc in the frames view of the running shell: the drawn CT pixels against dcm2pnm's at the
// same window, and the slider, counters and frame stepping keeping the view in step.
#include "AppTestSupport.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "NSSlider.h"
#include "NSViewFrames.h"
#include "NSViewSeries.h"
#include "NSWindow.h"
#include "ViewerTestSupport.h"

#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{
using Launched = apptest::LaunchedShell;

// Makes the first CT series of the document the active one; null when there is none.
CDicomSeries* ActivateCT(AppDelegate& d)
{
    DICOMDocument* doc = d.getDocument();
    for (uint64_t i = 0; i < doc->getSeriesCount(); ++i)
    {
        CDicomSeries* s = doc->getSeries(i)->getDICOMSeries();
        if (s && s->IsCTModality() && s->GetFrameCount() > 2)
        {
            doc->setActiveSeries(int32_t(i));
            d.onSeriesChanged(true);
            return s;
        }
    }
    return nullptr;
}

// The top-left corner of the first 16 x 16 block of one grey level, neither black nor white, inside the
// rectangle; false when there is none.
bool FlatBlock(const QImage& picture, const CRect& rc, QPoint& corner, int& grey)
{
    for (int y = rc.top + 2; y + 16 < rc.bottom - 2; y += 4)
        for (int x = rc.left + 2; x + 16 < rc.right - 2; x += 4)
        {
            const int g = qGray(picture.pixel(x, y));
            if (g < 20 || g > 235) continue;
            bool flat = true;
            for (int j = 0; j < 16 && flat; ++j)
                for (int i = 0; i < 16 && flat; ++i) flat = picture.pixel(x + i, y + j) == picture.pixel(x, y);
            if (flat)
            {
                corner = QPoint(x, y);
                grey = g;
                return true;
            }
        }
    return false;
}
} // namespace

TEST(AppFramesView, SampleCTIsDrawnAsDcm2pnmWindowsItAndFollowsTheSlider)
{
    auto disc = MakeSampleDisc();
    Launched shell;
    AppDelegate& d = shell.delegate;
    d.openCommandLineDICOMDIRs({disc->filePath(QStringLiteral("DICOMDIR"))});
    ASSERT_EQ(d.getSelectedTab(), 1);
    CDicomSeries* series = ActivateCT(d);
    ASSERT_TRUE(series);
    const unsigned long frames = series->GetFrameCount();
    EXPECT_EQ(d.textFieldSeriesFrames->text(), QStringLiteral("Series Frames: %1").arg(frames));

    // The slider makes a frame active; the single tile then shows it.
    d.sliderFrame->setIntValue(2);
    d.sliderFrame->sendAction();
    EXPECT_EQ(series->GetActiveFrame(), 2);
    EXPECT_EQ(d.buttonActiveFrame->text(), QStringLiteral("Active Frame: 2"));
    NSViewFrames* view = d.getFramesView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->getFirstVisibleFrame(), 2u);
    d.onSeriesNextImage(series);
    EXPECT_EQ(series->GetActiveFrame(), 3);
    EXPECT_EQ(d.sliderFrame->intValue(), 3);
    d.onSeriesPreviousImage(series);
    d.onSeriesPreviousImage(series);
    EXPECT_EQ(series->GetActiveFrame(), 1);
    // Stepping stops at the ends; a null series is ignored.
    d.setActiveFrame_ofSeries(0, series);
    d.onSeriesPreviousImage(series);
    EXPECT_EQ(series->GetActiveFrame(), 0);
    d.setActiveFrame_ofSeries(int(frames) - 1, series);
    d.onSeriesNextImage(series);
    EXPECT_EQ(series->GetActiveFrame(), int(frames) - 1);
    d.onSeriesNextImage(nullptr);
    d.setActiveFrame_ofSeries(1, nullptr);
    d.setActiveFrame(1);
    EXPECT_EQ(series->GetActiveFrame(), 1);
    // With frames synchronised, the other series of the same orientation follow; the others keep theirs.
    d.getSeriesView()->setSynchronizedSeriesFrames(true);
    std::vector<std::pair<CDicomSeries*, int>> before;
    for (uint64_t i = 0; i < d.getDocument()->getSeriesCount(); ++i)
        if (CDicomSeries* other = d.getDocument()->getSeries(i)->getDICOMSeries(); other && other != series)
            before.emplace_back(other, other->GetActiveFrame());
    d.setActiveFrame(2);
    int followed = 0;
    for (auto [other, frame] : before)
    {
        const bool same = other->HasTheSameOrientation(*series) && other->GetFrameCount() > 2;
        EXPECT_EQ(other->GetActiveFrame(), same ? 2 : frame);
        followed += same;
    }
    EXPECT_GT(followed, 0);
    d.getSeriesView()->setSynchronizedSeriesFrames(false);
    // The switch button brings the second window back.
    ASSERT_TRUE(d.getSecondWindow());
    d.getSecondWindow()->hide();
    d.onButtonSwitch(nullptr);
    EXPECT_TRUE(d.getSecondWindow()->isVisible());

    view->resize(640, 600);
    view->calculateTileSizesAndScales(false);
    view->fitOnScreen();
    const QImage picture = view->grab().toImage();
    const int tile = view->getActiveTile();
    ASSERT_GE(tile, 0);
    QPoint corner;
    int grey = 0;
    ASSERT_TRUE(FlatBlock(picture, view->getTile(uint32_t(tile))->GetDestRect(), corner, grey));
    NSPoint p(corner.x() + 8, corner.y() + 8);
    ASSERT_TRUE(view->screenToImageOfTile_Point_ChangeAspect(tile, &p, false));

    // dcm2pnm windows the same file and frame with the frame's window in rescaled units.
    CDicomFrame* frame = series->GetFrame();
    ASSERT_TRUE(frame && frame->GetDicomFile());
    CDicomFile* file = frame->GetDicomFile();
    const unsigned long n = (unsigned long)std::max(frame->GetFrameNumber(), 0);
    const double slope = file->GetRescaleSlope(n), intercept = file->GetRescaleIntercept(n);
    const double centre = frame->GetWindowCenter() * slope + intercept, width = frame->GetWindowWidth() * slope;
    QTemporaryDir out;
    const QString pgm = out.filePath(QStringLiteral("frame.pgm"));
    QProcess dcm2pnm;
    dcm2pnm.start(QStringLiteral("dcm2pnm"),
                  {QStringLiteral("+F"), QString::number(n + 1), QStringLiteral("+Ww"), QString::number(centre, 'f', 3),
                   QString::number(width, 'f', 3), QString::fromUtf8(file->GetFullPath().GetString()), pgm});
    ASSERT_TRUE(dcm2pnm.waitForFinished(60000));
    ASSERT_EQ(dcm2pnm.exitCode(), 0) << dcm2pnm.readAllStandardError().toStdString();
    const QImage reference(pgm);
    ASSERT_FALSE(reference.isNull());
    ASSERT_TRUE(reference.valid(int(p.x()), int(p.y())));
    EXPECT_NEAR(qGray(reference.pixel(int(p.x()), int(p.y()))), grey, 1)
        << "view block at " << corner.x() << "," << corner.y() << " image pixel " << p.x() << "," << p.y();
}

TEST(AppFramesView, GoToFrameAsksInASheetOfTheMainWindow)
{
    auto disc = MakeSampleDisc();
    Launched shell;
    AppDelegate& d = shell.delegate;
    d.openCommandLineDICOMDIRs({disc->filePath(QStringLiteral("DICOMDIR"))});
    CDicomSeries* series = ActivateCT(d);
    ASSERT_TRUE(series);
    Qt::WindowModality modality = Qt::NonModal;
    QWidget* parent = nullptr;
    shell.driver.answerModal(
        [&](QWidget* chooser)
        {
            modality = chooser->windowModality();
            parent = NSWindow::sheetParent(chooser);
            NSApp->stopModalWithCode(0);
        });
    d.onButtonSelectFrame(nullptr);
    // Modal to the main window alone, not to the whole program; ended with the answer.
    EXPECT_EQ(modality, Qt::WindowModal);
    ASSERT_NE(d.getMainWindow(), nullptr);
    EXPECT_EQ(parent, d.getMainWindow());
    EXPECT_EQ(NSWindow::attachedSheet(d.getMainWindow()), nullptr);
}
