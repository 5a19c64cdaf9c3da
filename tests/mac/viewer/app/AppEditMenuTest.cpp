// The Edit menu's undo, frame range switches, copies to the pasteboard and frame removal, driven through
// the menu items.
#include "AppTestSupport.h"

#include "Application.h"
#include "CDicomDir.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "MCImage.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSComboBox.h"
#include "NSMenu.h"
#include "NSPasteboard.h"
#include "NSSlider.h"
#include "NSViewPane.h"
#include "NSTableView.h"
#include "NSUserOptions.h"
#include "ViewerTestSupport.h"
#include "files/FilesTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
NSMenuItem* EditItem(NSInteger tag)
{
    NSMenuItem* edit = NSApp->mainMenu() ? NSApp->mainMenu()->itemWithTitle(QStringLiteral("Edit")) : nullptr;
    if (!edit || !edit->submenu()) return nullptr;
    if (NSMenuItem* item = edit->submenu()->itemWithTag(tag)) return item;
    NSMenuItem* range = edit->submenu()->itemWithTitle(QStringLiteral("Apply To Frame Range"));
    return range && range->submenu() ? range->submenu()->itemWithTag(tag) : nullptr;
}

void Send(NSInteger tag)
{
    NSMenuItem* item = EditItem(tag);
    ASSERT_NE(item, nullptr) << tag;
    EXPECT_TRUE(item->sendAction()) << tag;
}

// The stored bytes of a frame's current image.
QByteArray PixelsOf(CDicomFrame* frame)
{
    MCImage* image = frame->GetImage();
    return QByteArray(reinterpret_cast<const char*>(image->GetImageBits()),
                      qsizetype(image->GetWidth()) * image->GetHeight() * image->GetImageBitCount() / 8);
}

struct OpenSeries
{
    QTemporaryDir dir;
    DICOMSeries* wrapper = nullptr;
    CDicomSeries* series() const { return wrapper->getDICOMSeries(); }
};

// Opens the files as one series and makes it the active one.
void Open(apptest::Shell& shell, OpenSeries& s, const QStringList& names)
{
    QStringList paths;
    for (const QString& name : names) paths << s.dir.filePath(name);
    s.wrapper = new DICOMSeries(ReadSeries(paths).release());
    shell.delegate.getDocument()->addSeries(s.wrapper);
    shell.delegate.getDocument()->setActiveSeries(int32_t(shell.delegate.getDocument()->getSeriesCount() - 1));
}

std::vector<int> FrameNumbersOf(CDicomSeries* series, const CDicomFile* file)
{
    std::vector<int> numbers;
    for (unsigned long p = 0; p < series->GetFrameVectorCount(); ++p)
        if (series->GetFrameAt(p)->GetDicomFile() == file) numbers.push_back(series->GetFrameAt(p)->GetFrameNumber());
    return numbers;
}
} // namespace

TEST(AppEditMenu, ProcessingAndSelectionSwitchesEndEqualTheOthersToggleAlone)
{
    apptest::LaunchedShell shell;
    const struct
    {
        bool processing, selection;
        NSInteger tag;
        bool expectProcessing, expectSelection;
    } cases[] = {
        {true, true, 2041, false, false},
        {true, true, 2042, false, false},
        // As a stored pair that disagrees may load.
        {true, false, 2041, false, false},
        {true, false, 2042, true, true},
        {false, false, 2041, true, true},
    };
    for (const auto& c : cases)
    {
        bApplyProcessingToRange = c.processing;
        bApplySelectionToRange = c.selection;
        Send(c.tag);
        EXPECT_EQ(GetApplyProcessingToRange(), c.expectProcessing) << c.tag << c.processing << c.selection;
        EXPECT_EQ(GetApplySelectionToRange(), c.expectSelection) << c.tag << c.processing << c.selection;
    }
    bApplyAnnotationsToRange = false;
    bApplyZoomToRange = true;
    Send(2043);
    Send(2044);
    EXPECT_TRUE(GetApplyAnnotationsToRange());
    EXPECT_FALSE(GetApplyZoomToRange());
    EXPECT_TRUE(GetApplyProcessingToRange());
    // Every change is stored at once: zoom, selection, processing, annotations, window.
    const std::optional<QJsonArray> stored = shell.defaults().arrayForKey(QStringLiteral("Frame Range Options"));
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->size(), 5);
    EXPECT_EQ(stored->at(0).toInt(), 0);
    EXPECT_EQ(stored->at(1).toInt(), 1);
    EXPECT_EQ(stored->at(2).toInt(), 1);
    EXPECT_EQ(stored->at(3).toInt(), 1);
    // The menu shows each switch's state.
    for (const NSInteger tag : {2041, 2042, 2043, 2044})
    {
        NSMenuItem* item = EditItem(tag);
        shell.delegate.validateMenuItem(item);
        EXPECT_EQ(item->state(), tag == 2044 ? 0 : 1) << tag;
    }
}

TEST(AppEditMenu, CopyPatientDataWritesTheTextByteForByte)
{
    apptest::LaunchedShell shell;
    const struct
    {
        QStringList elements;
        QString text;
    } cases[] = {
        {{"PatientID=ID%s1", "PatientBirthDate=19700102", "StudyDate=20240315", "SeriesDescription=CHEST PA",
          "StudyDescription=THORAX"},
         "Patient's name:DOE^JOHN\t\r\nPatient ID:\tID%s1\r\nBirth Date:\t1970.01.02\r\n"
         "Study Date:\t2024.03.15\r\nDescription:\tCHEST PA"},
        // A dotted date stays; an empty date leaves its line empty; the study description stands in.
        {{"PatientID=7", "PatientBirthDate=", "StudyDate=2024.03.15", "SeriesDescription=",
          "StudyDescription=THORAX"},
         "Patient's name:DOE^JOHN\t\r\nPatient ID:\t7\r\nBirth Date:\t\r\nStudy Date:\t2024.03.15\r\n"
         "Description:\tTHORAX"},
        // Without either description the last line is left out.
        {{"PatientID=7", "StudyDate=20240315", "SeriesDescription=", "StudyDescription="},
         "Patient's name:DOE^JOHN\t\r\nPatient ID:\t7\r\nBirth Date:\t\r\nStudy Date:\t2024.03.15\r\n"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        OpenSeries s;
        const QString name = QStringLiteral("P%1.dcm").arg(++n);
        WriteImage(s.dir.filePath(name), {"name=DOE^JOHN"});
        SetElements(s.dir.filePath(name), c.elements);
        Open(shell, s, {name});
        NSPasteboard::generalPasteboard().clearContents();
        Send(2070);
        EXPECT_EQ(NSPasteboard::generalPasteboard().stringForType(NSPasteboardTypeString).toUtf8(), c.text.toUtf8())
            << n;
    }

    // Copy Image puts the active frame's picture there; Empty Pasteboard clears it.
    Send(2050);
    EXPECT_EQ(NSPasteboard::generalPasteboard().image().size(), QSize(8, 8));
    EXPECT_TRUE(shell.delegate.validationState().pasteboardHasItems);
    Send(2170);
    EXPECT_TRUE(NSPasteboard::generalPasteboard().image().isNull());
    EXPECT_FALSE(shell.delegate.validationState().pasteboardHasItems);
}

TEST(AppEditMenu, UndoAndRedoStepEveryFrameOfTheSeries)
{
    apptest::LaunchedShell shell;
    OpenSeries s;
    WriteImage(s.dir.filePath("U.dcm"), {"frames=3"});
    Open(shell, s, {"U.dcm"});
    CDicomSeries* series = s.series();
    bApplyProcessingToRange = true;
    series->SetFrameRangeFrom(0);
    series->SetFrameRangeTo(2);
    std::vector<QByteArray> before;
    for (unsigned long f = 0; f < 3; ++f) before.push_back(PixelsOf(series->GetFrame(f)));
    series->InvertIntensity();
    ASSERT_TRUE(shell.delegate.validationState().canUndo);
    std::vector<QByteArray> inverted;
    for (unsigned long f = 0; f < 3; ++f) inverted.push_back(PixelsOf(series->GetFrame(f)));
    ASSERT_NE(inverted[2], before[2]);
    // One undo takes every changed frame back at once; redo forward again.
    Send(2010);
    EXPECT_FALSE(shell.delegate.validationState().canUndo);
    EXPECT_TRUE(shell.delegate.validationState().canRedo);
    for (unsigned long f = 0; f < 3; ++f)
        EXPECT_EQ(PixelsOf(series->GetFrame(f)), before[f]) << f;
    Send(2020);
    for (unsigned long f = 0; f < 3; ++f)
        EXPECT_EQ(PixelsOf(series->GetFrame(f)), inverted[f]) << f;
    EXPECT_TRUE(shell.delegate.validationState().canUndo);
    bApplyProcessingToRange = false;

    // The frame range panel runs on the active series; OK sets its range.
    shell.driver.answerModal(
        [](QWidget* w)
        {
            w->findChild<NSComboBox*>(QStringLiteral("comboFromFrame"))->clickItemAtIndex(1);
            NSMacTestDriver::click(w->findChild<QAbstractButton*>(QStringLiteral("buttonOK")));
        });
    Send(2030);
    EXPECT_EQ(series->GetFrameRangeFrom(), 1u);
    EXPECT_EQ(series->GetFrameRangeTo(), 2u);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
}

TEST(AppEditMenu, RemoveFramesKeepsTheUnmarkedFramesOfTheCurrentFile)
{
    apptest::LaunchedShell shell;
    OpenSeries s;
    // A three-frame file before the five-frame one the active frame lies in: the marks count within the
    // current file, not the series.
    WriteImage(s.dir.filePath("A.dcm"), {"frames=3", "sop=1.2.3.9.1"});
    WriteImage(s.dir.filePath("B.dcm"), {"frames=5", "sop=1.2.3.9.2"});
    Open(shell, s, {"A.dcm", "B.dcm"});
    CDicomSeries* series = s.series();
    ASSERT_EQ(series->GetFrameCount(), 8u);
    CDicomFile* a = series->GetFrameAt(0)->GetDicomFile();
    CDicomFile* b = series->GetFrameAt(7)->GetDicomFile();
    ASSERT_EQ(b->m_nFrames, 5);
    s.wrapper->setActiveFrame(int(FrameNumbersOf(series, a).size()) + 2);
    ASSERT_EQ(s.wrapper->getActiveDicomFile(), b);

    auto mark = [](QWidget* w, std::initializer_list<NSUInteger> rows, QStringList* statusBefore)
    {
        auto* table = w->findChild<NSTableView*>(QStringLiteral("tableView"));
        ASSERT_NE(table, nullptr);
        if (statusBefore)
        {
            const NSInteger column = table->columnWithIdentifier(QStringLiteral("Status"));
            for (NSInteger r = 0; r < table->numberOfRows(); ++r) *statusBefore << table->textAtColumn_row(column, r);
        }
        table->selectRowIndexes_byExtendingSelection(NSIndexSet(rows), false);
        NSMacTestDriver::click(w->findChild<QAbstractButton*>(QStringLiteral("buttonSelect")));
        NSMacTestDriver::click(w->findChild<QAbstractButton*>(QStringLiteral("buttonOK")));
    };
    // Every frame marked is refused and the panel comes back without marks; then 1 and 3 go.
    QStringList secondRun;
    shell.driver.answerModal([&](QWidget* w) { mark(w, {0, 1, 2, 3, 4}, nullptr); });
    shell.driver.answerModal([&](QWidget* w) { mark(w, {1, 3}, &secondRun); });
    Send(2190);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    EXPECT_EQ(shell.driver.alerts[0].messageText, QStringLiteral("They cannot be removed all the frames"));
    EXPECT_EQ(secondRun, QStringList(5, QString()));
    EXPECT_EQ(FrameNumbersOf(series, a), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(FrameNumbersOf(series, b), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(series->GetFrameCount(), 6u);
    EXPECT_EQ(series->GetFrameRangeFrom(), 0u);
    EXPECT_EQ(series->GetFrameRangeTo(), 5u);

    // Written back, the file holds the three remaining frames, as pydicom reads them.
    const QString written = s.dir.filePath("B-saved.dcm");
    unsigned long indexOfB = 0;
    while (indexOfB < series->GetDicomFileCount() && series->GetDicomFile(indexOfB) != b) ++indexOfB;
    ASSERT_TRUE(series->WriteFile(indexOfB, CStringA(written.toUtf8().constData())));
    EXPECT_EQ(RunPython("import sys, pydicom, numpy as np\n"
                        "o = pydicom.dcmread(sys.argv[1].split('|')[0]).pixel_array\n"
                        "n = pydicom.dcmread(sys.argv[1].split('|')[1]).pixel_array\n"
                        "print(n.shape[0], bool(np.array_equal(n, o[[0, 2, 4]])))\n",
                        s.dir.filePath("B.dcm") + QStringLiteral("|") + written),
              "3 True");

    // Cancel changes nothing; a one-frame file offers no panel at all.
    shell.driver.answerModal([](QWidget* w)
                             { NSMacTestDriver::click(w->findChild<QAbstractButton*>(QStringLiteral("buttonCancel"))); });
    Send(2190);
    EXPECT_EQ(series->GetFrameCount(), 6u);
    OpenSeries single;
    WriteImage(single.dir.filePath("S.dcm"));
    Open(shell, single, {"S.dcm"});
    EXPECT_FALSE(EditItem(2190)->sendAction());
    shell.delegate.onMenuEditRemoveFrames(nullptr);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_EQ(single.series()->GetFrameCount(), 1u);
}

// A filter over a long frame range shows a progress window; Cancel stops it after the frames done so
// far, which undo together like any finished run, and leaves the rest as they were. A short range shows
// no window.
TEST(AppEditMenu, AFilterOverALongRangeShowsItsProgressAndStopsAtCancel)
{
    apptest::LaunchedShell shell;
    OpenSeries s;
    // More frames than any machine has cores, so that Cancel at the first report leaves frames alone.
    constexpr unsigned long kFrames = 300;
    WriteImage(s.dir.filePath("L.dcm"), {QStringLiteral("frames=%1").arg(kFrames), "rows=8", "cols=8"});
    Open(shell, s, {"L.dcm"});
    CDicomSeries* series = s.series();
    ASSERT_EQ(series->GetFrameCount(), kFrames);
    bApplyProcessingToRange = true;
    series->SetFrameRangeFrom(0);
    series->SetFrameRangeTo(kFrames - 1);
    std::vector<QByteArray> before;
    for (unsigned long f = 0; f < kFrames; ++f)
        before.push_back(PixelsOf(series->GetFrame(f)));

    int sessions = 0;
    shell.driver.onSession = [&](QWidget* window)
    {
        ++sessions;
        auto* cancel = window->findChild<QAbstractButton*>(QStringLiteral("buttonCancel"));
        ASSERT_NE(cancel, nullptr);
        QObject::connect(window->findChild<QProgressBar*>(QStringLiteral("progressBar")),
                         &QProgressBar::valueChanged, cancel,
                         [cancel](int value)
                         {
                             if (value > 0) cancel->click();
                         });
    };
    shell.delegate.onMenuFilterEdgeDetectionSobel(nullptr);
    EXPECT_EQ(sessions, 1);
    unsigned long changed = 0;
    while (changed < kFrames && PixelsOf(series->GetFrame(changed)) != before[changed])
        ++changed;
    EXPECT_GT(changed, 0u);
    EXPECT_LT(changed, kFrames);
    for (unsigned long f = changed; f < kFrames; ++f)
        EXPECT_EQ(PixelsOf(series->GetFrame(f)), before[f]) << f;
    ASSERT_TRUE(shell.delegate.validationState().canUndo);
    Send(2010);
    for (unsigned long f = 0; f < kFrames; ++f)
        EXPECT_EQ(PixelsOf(series->GetFrame(f)), before[f]) << f;

    // A run of three frames is over before a window would show.
    shell.driver.onSession = {};
    sessions = 0;
    shell.driver.onSession = [&](QWidget*) { ++sessions; };
    series->SetFrameRangeTo(2);
    shell.delegate.onMenuFilterEdgeDetectionSobel(nullptr);
    EXPECT_EQ(sessions, 0);
    EXPECT_NE(PixelsOf(series->GetFrame(2)), before[2]);
    EXPECT_EQ(PixelsOf(series->GetFrame(3)), before[3]);
    bApplyProcessingToRange = false;
}

// A series opened from a DICOMDIR holds one decoded image per frame, its file keeping the pixels: its
// edits undo and redo all the same, from copies bounded by the series' undo memory. When two edits of
// the range do not both fit, the older one goes and only the newer undoes.
TEST(AppEditMenu, UndoRestoresAFilteredFrameOfASeriesOpenedFromADICOMDIR)
{
    apptest::LaunchedShell shell;
    auto disc = MakeGeneratedDisc(4, 1);
    CDicomDir* dir = ReadSampleDir(disc->path());
    ASSERT_NE(dir, nullptr);
    DICOMDocument* doc = shell.delegate.getDocument();
    // As File > Open DICOMDIR loads it: every series, its files read one by one.
    shell.delegate.openAllSeriesInDICOMDIR(dir);
    ASSERT_EQ(doc->getSeriesCount(), 1u);
    doc->setActiveSeries(0);
    CDicomSeries* series = doc->getSeries(uint64_t(0))->getDICOMSeries();
    ASSERT_EQ(series->GetFrameCount(), 4u);
    ASSERT_TRUE(series->GetFrame(0)->GetCreateSingleImage());
    series->SetActiveFrame(1);
    std::vector<QByteArray> before;
    for (unsigned long f = 0; f < 4; ++f)
        before.push_back(PixelsOf(series->GetFrame(f)));

    shell.delegate.onMenuFilterEdgeDetectionSobel(nullptr);
    const QByteArray filtered = PixelsOf(series->GetFrame(1));
    ASSERT_NE(filtered, before[1]);
    EXPECT_EQ(PixelsOf(series->GetFrame(0)), before[0]);
    ASSERT_TRUE(shell.delegate.validationState().canUndo);
    Send(2010);
    for (unsigned long f = 0; f < 4; ++f)
        EXPECT_EQ(PixelsOf(series->GetFrame(f)), before[f]) << f;
    EXPECT_FALSE(shell.delegate.validationState().canUndo);
    ASSERT_TRUE(shell.delegate.validationState().canRedo);
    Send(2020);
    EXPECT_EQ(PixelsOf(series->GetFrame(1)), filtered);
    EXPECT_EQ(PixelsOf(series->GetFrame(2)), before[2]);
    Send(2010);

    // Room for the copies of one range edit only.
    const size_t budget = CDicomSeries::GetSingleImageUndoBudget();
    size_t oneEdit = 0;
    for (unsigned long f = 0; f < 4; ++f)
        oneEdit += series->GetFrame(f)->GetImage()->GetImageSize();
    CDicomSeries::SetSingleImageUndoBudget(oneEdit + oneEdit / 2);
    bApplyProcessingToRange = true;
    series->SetFrameRangeFrom(0);
    series->SetFrameRangeTo(3);
    series->InvertIntensity();
    std::vector<QByteArray> inverted;
    for (unsigned long f = 0; f < 4; ++f)
        inverted.push_back(PixelsOf(series->GetFrame(f)));
    series->FilterSobel();
    ASSERT_NE(PixelsOf(series->GetFrame(3)), inverted[3]);
    Send(2010);
    for (unsigned long f = 0; f < 4; ++f)
        EXPECT_EQ(PixelsOf(series->GetFrame(f)), inverted[f]) << f;
    EXPECT_FALSE(shell.delegate.validationState().canUndo) << "the older edit did not fit beside the newer";
    // An edit that cannot fit even alone leaves nothing to undo rather than an older step.
    CDicomSeries::SetSingleImageUndoBudget(oneEdit / 2);
    series->InvertIntensity();
    EXPECT_FALSE(shell.delegate.validationState().canUndo);
    EXPECT_FALSE(shell.delegate.validationState().canRedo);
    CDicomSeries::SetSingleImageUndoBudget(budget);
    bApplyProcessingToRange = false;
}

// After Remove Frames every count the window shows is the series' new one: the status fields, the frame
// slider and the thumbnail's frame line.
TEST(AppEditMenu, RemoveFramesLeavesEveryShownFrameCountCurrent)
{
    apptest::LaunchedShell shell;
    OpenSeries s;
    WriteImage(s.dir.filePath("F.dcm"), {"frames=6", "sop=1.2.3.9.6"});
    Open(shell, s, {"F.dcm"});
    shell.delegate.onSeriesChanged(true);
    CDicomSeries* series = s.series();
    ASSERT_EQ(series->GetFrameCount(), 6u);
    shell.driver.answerModal(
        [](QWidget* w)
        {
            auto* table = w->findChild<NSTableView*>(QStringLiteral("tableView"));
            table->selectRowIndexes_byExtendingSelection(NSIndexSet({0, 2, 3}), false);
            NSMacTestDriver::click(w->findChild<QAbstractButton*>(QStringLiteral("buttonSelect")));
            NSMacTestDriver::click(w->findChild<QAbstractButton*>(QStringLiteral("buttonOK")));
        });
    Send(2190);
    ASSERT_EQ(series->GetFrameCount(), 3u);
    AppDelegate& d = shell.delegate;
    EXPECT_EQ(d.textFieldSeriesFrames->text(), QStringLiteral("Series Frames: 3"));
    EXPECT_EQ(d.textFieldStudyFrames->text(), QStringLiteral("Study Frames: 3"));
    ASSERT_NE(d.sliderFrame, nullptr);
    EXPECT_EQ(d.sliderFrame->maxValue(), 2.0);
    ASSERT_NE(d.viewPane, nullptr);
    d.viewPane->updateContents(nullptr);
    EXPECT_EQ(d.viewPane->frameLineOfItem(0), QStringLiteral("(3 Frames)"));
}

// Frames hidden with Show/Hide Frames are listed by Remove Frames marked as hidden, so that none goes
// unseen; on a series of single-frame files the greyed item says why in its tip.
TEST(AppEditMenu, RemoveFramesMarksHiddenFramesAndSaysWhyItIsGreyedForSingleFrameFiles)
{
    apptest::LaunchedShell shell;
    OpenSeries s;
    WriteImage(s.dir.filePath("M.dcm"), {"frames=5", "sop=1.2.3.9.5"});
    Open(shell, s, {"M.dcm"});
    CDicomSeries* series = s.series();
    ASSERT_EQ(series->GetFrameCount(), 5u);
    // Show/Hide Frames, as the user hides frames 1 and 3.
    shell.driver.answerModal(
        [](QWidget* w)
        {
            auto* table = w->findChild<NSTableView*>(QStringLiteral("tableView"));
            table->selectRowIndexes_byExtendingSelection(NSIndexSet({1, 3}), false);
            NSMacTestDriver::click(w->findChild<QAbstractButton*>(QStringLiteral("buttonHide")));
            NSMacTestDriver::click(w->findChild<QAbstractButton*>(QStringLiteral("buttonOK")));
        });
    NSMenuItem* image = NSApp->mainMenu()->itemWithTitle(QStringLiteral("Image"));
    ASSERT_TRUE(image && image->submenu() && image->submenu()->itemWithTag(5220));
    EXPECT_TRUE(image->submenu()->itemWithTag(5220)->sendAction());
    QStringList status;
    shell.driver.answerModal(
        [&](QWidget* w)
        {
            auto* table = w->findChild<NSTableView*>(QStringLiteral("tableView"));
            const NSInteger column = table->columnWithIdentifier(QStringLiteral("Status"));
            for (NSInteger r = 0; r < table->numberOfRows(); ++r)
                status << table->textAtColumn_row(column, r);
            table->selectRowIndexes_byExtendingSelection(NSIndexSet({3}), false);
            NSMacTestDriver::click(w->findChild<QAbstractButton*>(QStringLiteral("buttonSelect")));
            status << table->textAtColumn_row(column, 3);
            NSMacTestDriver::click(w->findChild<QAbstractButton*>(QStringLiteral("buttonCancel")));
        });
    Send(2190);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_EQ(status, (QStringList{QString(), QStringLiteral("Hidden"), QString(), QStringLiteral("Hidden"),
                                   QString(), QStringLiteral("Selected, hidden")}));

    // Three single-frame files: greyed, with the reason and the way to leave files out as its tip.
    OpenSeries singles;
    for (const char* name : {"S1.dcm", "S2.dcm", "S3.dcm"})
        WriteImage(singles.dir.filePath(name), {QStringLiteral("sop=1.2.3.9.1%1").arg(QLatin1Char(name[1]))});
    Open(shell, singles, {"S1.dcm", "S2.dcm", "S3.dcm"});
    ASSERT_EQ(singles.series()->GetFrameCount(), 3u);
    NSMenuItem* remove = EditItem(2190);
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(shell.delegate.validateMenuItem(remove));
    EXPECT_EQ(remove->qAction()->toolTip(),
              QStringLiteral(
                  "Remove Frames works on the frames of one multi-frame file, and the shown file has one "
                  "frame. To leave files out of this series, hide them with Image > Show/Hide Frames."));
    // Back on the multi-frame series it is enabled and the tip is gone.
    shell.delegate.getDocument()->setActiveSeries(0);
    EXPECT_TRUE(shell.delegate.validateMenuItem(remove));
    EXPECT_NE(remove->qAction()->toolTip(),
              QStringLiteral(
                  "Remove Frames works on the frames of one multi-frame file, and the shown file has one "
                  "frame. To leave files out of this series, hide them with Image > Show/Hide Frames."));
}
