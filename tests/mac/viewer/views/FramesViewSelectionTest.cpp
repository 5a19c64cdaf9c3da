// Pixel selections made through the document, on a frame or over the frame range, against numpy and
// scipy masks; the selection export against numpy-written files; the selection timer.
#include "FramesViewTestSupport.h"

#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "MCRegion.h"
#include "NSMacTestDriver.h"
#include "NSTimer.h"
#include "NSUserOptions.h"
#include "SelectionTextFile.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
QString WriteFixture(QTemporaryDir& dir, const QString& kind, int frames)
{
    const QString path = dir.filePath(kind + QStringLiteral(".dcm"));
    ToolFixtures({QStringLiteral("write"), path, kind, QStringLiteral("32"), QStringLiteral("40"), QString::number(frames)});
    return path;
}

// The frame's selection as '0'/'1' per pixel, row by row.
std::string MaskOf(CDicomSeries* series, unsigned long frame)
{
    CDicomFrame* f = series->GetFrame(frame);
    MCImage* image = series->GetImage(frame);
    std::string bits;
    if (!f || !image) return bits;
    // An empty region answers every pixel as inside (it stands for the whole image).
    const bool any = f->GetRegion()->Exists();
    for (int y = 0; y < int(image->GetHeight()); ++y)
        for (int x = 0; x < int(image->GetWidth()); ++x)
            bits += any && f->GetRegion()->IsInsideRegion(x, y) ? '1' : '0';
    return bits;
}

std::string Expected(const QString& path, unsigned long frame, const QString& spec)
{
    return ToolFixtures({QStringLiteral("mask"), path, QString::number(frame), spec});
}

size_t Ones(const std::string& bits)
{
    return size_t(std::count(bits.begin(), bits.end(), '1'));
}

struct RangeScope
{
    explicit RangeScope(bool on) : was(bApplySelectionToRange)
    {
        NSUserOptions::installFrontEndServices();
        SetApplySelectionToRange(on);
    }
    ~RangeScope() { SetApplySelectionToRange(was); }
    bool was;
};
} // namespace

TEST(FramesViewSelection, ShapesCombineOnTheActiveFrameAsNumpyAndScipySay)
{
    TestShell shell;
    RangeScope range(false);
    QTemporaryDir dir;
    const QString path = WriteFixture(dir, QStringLiteral("u8"), 3);
    CDicomSeries* series = shell.open(path);
    ASSERT_TRUE(series);
    series->SetActiveFrame(1);
    series->SetSelectionTolerance(10);
    DICOMDocument& doc = shell.document;

    // Each step adds to the list of operations the reference replays from the start. The wand seeds lie on the ring
    // blob of frame 1 (it has a hole) and on the square blob.
    CRect rect(2, 3, 20, 15);
    doc.newRegion_Rect(series, rect);
    std::string spec = R"([["new","rect",2,3,20,15])";
    EXPECT_EQ(MaskOf(series, 1), Expected(path, 1, QString::fromStdString(spec + "]")));
    doc.addRegion_CenterX_CenterY_Radius(series, 30, 20, 6);
    spec += R"(,["add","disc",30,20,6])";
    EXPECT_EQ(MaskOf(series, 1), Expected(path, 1, QString::fromStdString(spec + "]")));
    doc.subMagicWand_XPos_YPos(series, 15, 10);
    spec += R"(,["sub","wand",15,10,10])";
    const std::string afterSub = Expected(path, 1, QString::fromStdString(spec + "]"));
    EXPECT_EQ(MaskOf(series, 1), afterSub);
    doc.intersectRegion_Rect(series, *std::make_unique<CRect>(0, 0, 25, 31));
    spec += R"(,["intersect","rect",0,0,25,31])";
    EXPECT_EQ(MaskOf(series, 1), Expected(path, 1, QString::fromStdString(spec + "]")));

    doc.newMagicWand_XPos_YPos(series, 21, 19);
    EXPECT_EQ(MaskOf(series, 1), Expected(path, 1, QStringLiteral(R"([["new","wand",21,19,10]])")));
    doc.addMagicWand_XPos_YPos(series, 15, 10);
    const std::string both = Expected(path, 1, QStringLiteral(R"([["new","wand",21,19,10],["add","wand",15,10,10]])"));
    EXPECT_EQ(MaskOf(series, 1), both);
    EXPECT_GT(Ones(both), 36u);
    // The other frames were not touched.
    EXPECT_EQ(Ones(MaskOf(series, 0)), 0u);
    EXPECT_EQ(Ones(MaskOf(series, 2)), 0u);
}

TEST(FramesViewSelection, TheRangeSwitchSelectsEveryFrameOfTheRangeUnderAProgressWindow)
{
    TestShell shell;
    NSMacTestDriver driver;
    RangeScope range(true);
    QTemporaryDir dir;
    const QString path = WriteFixture(dir, QStringLiteral("u8"), 5);
    CDicomSeries* series = shell.open(path);
    ASSERT_TRUE(series);
    series->SetSelectionTolerance(10);
    series->SetFrameRangeFrom(1);
    series->SetFrameRangeTo(3);
    series->SetActiveFrame(2);

    // The progress texts as the window shows them: its first text when the session begins, then each
    // text the loop sets (it lets pending events through once per text).
    QStringList texts;
    QPointer<QLabel> label;
    driver.onSession = [&](QWidget* window)
    {
        label = window->findChild<QLabel*>(QStringLiteral("textFieldMessage"));
        if (label) texts << label->text();
    };
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (label && label->isVisible() && (texts.isEmpty() || texts.back() != label->text())) texts << label->text();
    });
    watch.start(0);

    // Every frame grows its own wand from the same point.
    shell.document.newMagicWand_XPos_YPos(series, 15, 10);
    for (unsigned long f = 0; f < 5; ++f)
    {
        SCOPED_TRACE(f);
        if (f >= 1 && f <= 3)
        {
            const std::string want = Expected(path, f, QStringLiteral(R"([["new","wand",15,10,10]])"));
            EXPECT_EQ(MaskOf(series, f), want);
            EXPECT_GT(Ones(want), 0u);
        }
        else
            EXPECT_EQ(Ones(MaskOf(series, f)), 0u);
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("New magic wand: Frame 1 from 3"), QStringLiteral("New magic wand: Frame 2 from 3"),
                                  QStringLiteral("New magic wand: Frame 3 from 3")}));
    EXPECT_TRUE(driver.alerts.empty());

    // Rectangles and modifications use their own texts; an active frame outside the range only warns.
    texts.clear();
    CRect rect(1, 1, 9, 9);
    shell.document.addRegion_Rect(series, rect);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.front(), QStringLiteral("Add region: Frame 1 from 3"));
    EXPECT_EQ(texts.back(), QStringLiteral("Add region: Frame 3 from 3"));
    const std::string frame3 = MaskOf(series, 3);
    series->SetActiveFrame(4);
    texts.clear();
    shell.document.newRegion_Rect(series, rect);
    shell.document.keepSelection(nullptr);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText + driver.alerts[0].informativeText,
              QStringLiteral("This frame is out of frame range"));
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_EQ(MaskOf(series, 3), frame3);
    EXPECT_EQ(Ones(MaskOf(series, 4)), 0u);
    EXPECT_EQ(series->GetSelectionCount(3), 0u);

    // Kept over the range, on every frame of it.
    series->SetActiveFrame(2);
    shell.document.keepSelection(nullptr);
    for (unsigned long f = 0; f < 5; ++f) EXPECT_EQ(series->GetSelectionCount(f), f >= 1 && f <= 3 ? 1u : 0u) << f;
}

TEST(FramesViewSelection, ExportsWriteWhatNumpyWritesAndFollowTheUmask)
{
    TestShell shell;
    RangeScope range(false);
    QTemporaryDir dir;
    const mode_t old = umask(027);
    for (const char* kind : {"u8", "s16", "rgb"})
    {
        SCOPED_TRACE(kind);
        const QString path = WriteFixture(dir, QString::fromLatin1(kind), 1);
        CDicomSeries* series = shell.open(path);
        ASSERT_TRUE(series);
        CRect rect(3, 2, 12, 9);
        shell.document.newRegion_Rect(series, rect);
        shell.document.addRegion_CenterX_CenterY_Radius(series, 28, 20, 5);
        const QString ours = dir.filePath(QString::fromLatin1(kind) + QStringLiteral("-ours.txt"));
        const QString theirs = dir.filePath(QString::fromLatin1(kind) + QStringLiteral("-numpy.txt"));
        ASSERT_TRUE(WriteSelectionTextFile(ours, series->GetFrame()->GetRegion(), series->GetImage()));
        ToolFixtures({QStringLiteral("export"), path, QStringLiteral("0"),
               QStringLiteral(R"([["new","rect",3,2,12,9],["add","disc",28,20,5]])"), theirs});
        QFile a(ours), b(theirs);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray got = a.readAll(), want = b.readAll();
        EXPECT_GT(want.count('\n'), 100);
        EXPECT_EQ(got.toStdString(), want.toStdString());
        struct stat st{};
        ASSERT_EQ(stat(QFile::encodeName(ours).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
    umask(old);

    // No selection: the file is made and left empty; a file that cannot be made is reported.
    CDicomSeries* series = shell.open(WriteFixture(dir, QStringLiteral("u8"), 1));
    ASSERT_TRUE(series);
    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    EXPECT_TRUE(WriteSelectionTextFile(empty, series->GetFrame()->GetRegion(), series->GetImage()));
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    EXPECT_FALSE(WriteSelectionTextFile(empty + QStringLiteral("/inside"), series->GetFrame()->GetRegion(),
                                        series->GetImage()));
}

TEST(FramesViewSelection, TheSelectionTimerRunsOnlyWhileTheActiveFrameHasASelection)
{
    TestShell shell;
    RangeScope range(false);
    QTemporaryDir dir;
    CDicomSeries* series = shell.open(WriteFixture(dir, QStringLiteral("u8"), 1));
    ASSERT_TRUE(series);
    NSViewFrames view;
    LayOut(view, 300, 300);
    const int live = NSTimer::liveTimers();
    view.startTimer();
    EXPECT_FALSE(view.timerIsOn);
    CRect rect(3, 2, 12, 9);
    shell.document.newRegion_Rect(series, rect);
    view.startTimer();
    view.startTimer();
    ASSERT_TRUE(view.timerIsOn);
    ASSERT_TRUE(view.timerSelection);
    EXPECT_EQ(NSTimer::liveTimers(), live + 1);
    EXPECT_DOUBLE_EQ(view.timerSelection->timeInterval(), 0.033);
    // Twelve firings bring the phase round; the timer stops itself once the selection is gone.
    for (int k = 0; k < 12; ++k) view.timerSelection->fire();
    EXPECT_EQ(view.nStartPos, 0);
    view.timerSelection->fire();
    EXPECT_EQ(view.nStartPos, 1);
    view.stopTimer();
    EXPECT_TRUE(view.timerIsOn);
    series->RemoveRegions();
    view.timerSelection->fire();
    EXPECT_FALSE(view.timerIsOn);
    EXPECT_EQ(NSTimer::liveTimers(), live);
    EXPECT_EQ(view.nStartPos, 2);
}
