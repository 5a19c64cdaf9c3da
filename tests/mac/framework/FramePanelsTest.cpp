// The frame visibility panel and the frame choice panels, on multi-frame files written by pydicom.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DicomImage.h"
#include "MCImage.h"
#include "MacTestSupport.h"
#include "NSApplication.h"
#include "NSImage.h"
#include "NSMacTestDriver.h"
#include "NSComboBox.h"
#include "NSSelectFrame.h"
#include "NSSelectFrames.h"
#include "NSShowHideFrames.h"
#include "NSTableView.h"
#include "PanelTestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

namespace
{
// One multi-frame file of 16 × 16 pixels whose frames differ, read for display.
CDicomFile* MultiFrameFile(const QTemporaryDir& folder, int frames)
{
    // The fixture script writes a file named MF into the folder, with the frame count filled into
    // its description.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QM_SOURCE_DIR "/tests/core/fixtures/dicomdir/make_files.py"), folder.path(),
             QStringLiteral("MF|Rows=16|Columns=16|Frames=%1").arg(frames)});
    // Waits up to two minutes for the script. If it fails, its error output becomes the test
    // message, which says more than the failed read that follows.
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The caller gets a plain pointer and decides who holds it: Series hands it on to
    // CDicomSeries, the frame choice test keeps it in a unique_ptr.
    auto* file = new CDicomFile;
    const CStringA path(QFile::encodeName(folder.filePath(QStringLiteral("MF"))).constData());
    EXPECT_TRUE(file->ReadFile(path, false));
    file->CreatePathStrings(path);
    return file;
}

// The folder is declared first and so destroyed last: the file stays on disk for as long as the
// series built on it exists.
struct Series
{
    QTemporaryDir folder;
    std::unique_ptr<CDicomSeries> series;
    explicit Series(int frames)
    {
        std::vector<CDicomFile*> files{MultiFrameFile(folder, frames)};
        series = std::make_unique<CDicomSeries>(files);
    }
};

// Collects the texts the table shows in one column, top to bottom. The column is found by its
// identifier, so a changed column order does not matter.
QStringList Column(NSTableView* view, const char* id)
{
    QStringList cells;
    const NSInteger column = view->columnWithIdentifier(QString::fromLatin1(id));
    for (NSInteger r = 0; r < view->numberOfRows(); ++r)
        cells << view->textAtColumn_row(column, r);
    return cells;
}

// Walks the actual frames, hidden ones included, so index r always means the same frame.
// GetFrameCount would not do here, as it counts only the visible ones.
std::vector<bool> Visibility(CDicomSeries& s)
{
    std::vector<bool> v;
    for (unsigned long r = 0; r < s.GetActualFrameCount(); ++r)
        v.push_back(s.IsVisibleFrame(r));
    return v;
}

// Passing false replaces the former selection, so each call starts afresh and rows from an earlier
// step do not leak into the next.
void Select(NSTableView* view, std::initializer_list<NSUInteger> rows)
{
    view->selectRowIndexes_byExtendingSelection(NSIndexSet(rows), false);
}
} // namespace

TEST(NSShowHideFramesTest, HidingShowingAndTheLastVisibleFrame)
{
    Series s(10);
    ASSERT_EQ(s.series->GetActualFrameCount(), 10u);
    // Hidden before the panel gets the series, so that the Status column has to show a state the
    // panel did not create.
    s.series->SetFrameVisibility(8, false);
    s.series->SetFrameVisibility(9, false);
    NSMacTestDriver driver;
    NSShowHideFrames panel;
    panel.setSeries(s.series.get());
    ASSERT_NE(panel.window(), nullptr);
    auto* view = panel.outlet<NSTableView>("tableView");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->numberOfRows(), 10);
    EXPECT_EQ(Column(view, "Status"), QStringList({"Visible", "Visible", "Visible", "Visible", "Visible",
                                                   "Visible", "Visible", "Visible", "Hidden", "Hidden"}));
    EXPECT_EQ(Column(view, "#").join(u','), QStringLiteral("0,1,2,3,4,5,6,7,8,9"));
    EXPECT_EQ(view->selectedRow(), 0);
    ASSERT_NE(panel.previewImage(), nullptr);

    // The buttons change the series at once; no OK is needed for the new visibility to show there.
    Click(panel, "buttonShowAll");
    EXPECT_EQ(Visibility(*s.series), std::vector<bool>(10, true));
    EXPECT_EQ(view->textAtColumn_row(view->columnWithIdentifier(QStringLiteral("Status")), 9),
              QStringLiteral("Visible"));

    Select(view, {0, 1, 2, 3, 4});
    Click(panel, "buttonHide");
    Select(view, {9});
    Click(panel, "buttonHide"); // frames 5 to 8 stay visible
    // Rows 0 to 4 and then row 9 were hidden, which leaves 5, 6, 7 and 8: four visible frames out
    // of ten.
    EXPECT_EQ(Visibility(*s.series),
              (std::vector<bool>{false, false, false, false, false, true, true, true, true, false}));
    EXPECT_EQ(s.series->GetFrameCount(), 4u);

    // Hiding every visible frame is refused with a message, and nothing changes.
    Select(view, {5, 6, 7, 8});
    Click(panel, "buttonHide");
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Please keep at least one frame visible"));
    EXPECT_EQ(s.series->GetFrameCount(), 4u);
    Select(view, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}); // hidden rows among them change nothing
    Click(panel, "buttonHide");
    // Ten rows are selected but only four of them are visible. The refusal depends on whether a
    // visible frame would remain, not on how many rows are selected.
    EXPECT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(s.series->GetFrameCount(), 4u);

    Select(view, {0, 9});
    Click(panel, "buttonShow");
    EXPECT_TRUE(s.series->IsVisibleFrame(0));
    EXPECT_TRUE(s.series->IsVisibleFrame(9));
    // Frame 1 was not selected and stays hidden, so Show touches just the selected rows.
    EXPECT_FALSE(s.series->IsVisibleFrame(1));

    // A hidden frame's row previews that frame (marked so that it differs from the others).
    MCImage* marked = s.series->GetActualFrame(2)->GetImage();
    ASSERT_NE(marked, nullptr);
    // Overwrites four line widths at the start of the pixel buffer with zero. This comes before
    // the row is selected, so that the preview is made from the changed pixels.
    std::fill_n(marked->GetImageBits(), marked->GetLineWidth() * 4, 0);
    Select(view, {2});
    ASSERT_NE(panel.previewImage(), nullptr);
    std::unique_ptr<NSImage> expected(DicomImage::getImage(s.series->GetActualFrame(2)->GetImage()));
    ASSERT_NE(expected, nullptr);
    // The expected image is made afresh from frame 2. The comparison with frame 0 below is needed
    // too: if the frames looked alike, a preview of the wrong one would pass here.
    EXPECT_EQ(panel.previewImage()->CGImage(), expected->CGImage());
    std::unique_ptr<NSImage> first(DicomImage::getImage(s.series->GetActualFrame(0)->GetImage()));
    EXPECT_NE(panel.previewImage()->CGImage(), first->CGImage());
    EXPECT_FALSE(panel.outlet<QLabel>("imageView")->pixmap().isNull());
    view->deselectAll();
    // Without a selection the preview is emptied and does not keep the last frame.
    EXPECT_EQ(panel.previewImage(), nullptr);
    EXPECT_TRUE(panel.outlet<QLabel>("imageView")->pixmap().isNull());
}

TEST(NSShowHideFramesTest, CancelAndTheCloseBoxPutTheSavedVisibilityBackAndAnswerZero)
{
    Series s(6);
    s.series->SetFrameVisibility(1, false); // already hidden when the panel opens
    // The state to come back to is mixed, with frame 1 hidden and the other five visible, so a
    // restore that simply shows everything would be noticed.
    const std::vector<bool> saved = Visibility(*s.series);
    NSMacTestDriver driver;
    struct Case
    {
        const char* button; // null: the close box
        long answer;
        bool kept;
    } cases[] = {{"buttonCancel", 0, false}, {nullptr, 0, false}, {"buttonOK", 1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button ? c.button : "close box");
        // The cases share one series and each must start from the saved state, set before the
        // panel is given the series. Otherwise one case could pass or fail because of what the one
        // before left behind.
        s.series->SetFrameVisibility(1, false);
        for (unsigned long r : {0ul, 2ul, 3ul, 4ul, 5ul})
            s.series->SetFrameVisibility(r, true);
        NSShowHideFrames panel;
        panel.setSeries(s.series.get());
        driver.answerModal(
            [&](QWidget* w)
            {
                auto* view = panel.outlet<NSTableView>("tableView");
                // Show All makes frame 1 visible, then 0, 2 and 4 are hidden. Going back therefore
                // has to work in both directions: hide 1 again and show 0, 2 and 4 again.
                Click(panel, "buttonShowAll");
                Select(view, {0, 2, 4});
                Click(panel, "buttonHide");
                if (c.button)
                    Click(panel, c.button);
                else
                    w->close();
            });
        EXPECT_EQ(panel.runModal(), c.answer);
        const std::vector<bool> changed{false, true, false, true, false, true};
        // OK keeps 1, 3 and 5 visible. After Cancel or the close box the series must equal the
        // saved state, although the buttons had already changed it.
        EXPECT_EQ(Visibility(*s.series), c.kept ? changed : saved);
    }
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(NSShowHideFramesTest, FrameNumbersFollowTheFramesAfterTheOrderIsInverted)
{
    Series s(5);
    // Inverted before the panel gets the series. The "#" column counts rows and still runs from 0
    // to 4, while "Frame" goes with the frame itself and runs from 4 to 0.
    s.series->InvertFrameOrder();
    NSShowHideFrames panel;
    panel.setSeries(s.series.get());
    ASSERT_NE(panel.window(), nullptr);
    auto* view = panel.outlet<NSTableView>("tableView");
    EXPECT_EQ(Column(view, "#").join(u','), QStringLiteral("0,1,2,3,4"));
    EXPECT_EQ(Column(view, "Frame").join(u','), QStringLiteral("4,3,2,1,0"));

    NSShowHideFrames empty; // without a series the panel does nothing
    ASSERT_NE(empty.window(), nullptr);
    EXPECT_EQ(empty.outlet<NSTableView>("tableView")->numberOfRows(), 0);
    Click(empty, "buttonShowAll");
    Click(empty, "buttonHide");
    EXPECT_EQ(empty.previewImage(), nullptr);
}

TEST(NSSelectFramesTest, MarkedFramesAndTheRefusedEmptyChoice)
{
    // Must exist before the Help button is pressed inside the run below.
    HelpBookScope book;
    QTemporaryDir folder;
    std::unique_ptr<CDicomFile> file(MultiFrameFile(folder, 5));
    NSMacTestDriver driver;
    NSSelectFrames panel;
    panel.setDicomFile(file.get());
    // Handing over the file sizes the marks to its frame count, one entry per frame, all 0 for
    // unmarked.
    EXPECT_EQ(panel.vSelected, std::vector<signed char>(5, 0));
    ASSERT_NE(panel.window(), nullptr);
    auto* view = panel.outlet<NSTableView>("tableView");
    ASSERT_EQ(view->numberOfRows(), 5);
    EXPECT_EQ(Column(view, "#").join(u','), QStringLiteral("0,1,2,3,4"));
    EXPECT_EQ(Column(view, "Frame").join(u','), QStringLiteral("0,1,2,3,4"));
    // Five empty cells joined by commas give four commas, so no row is marked at the start.
    EXPECT_EQ(Column(view, "Status").join(u','), QStringLiteral(",,,,"));
    ASSERT_NE(panel.previewImage(), nullptr); // row 0 selected at load

    driver.answerModal(
        [&](QWidget*)
        {
            Click(panel, "buttonOK"); // nothing marked: warned, the panel stays
            // The warning's own run is over and the panel is the modal window again, so the
            // refused OK did not close it.
            EXPECT_EQ(NSApp->modalWindow(), panel.window());
            Select(view, {2});
            Click(panel, "buttonDeselect"); // an unmarked row stays unmarked
            // Selecting rows is not yet marking them: the marks change only with the Select and
            // Deselect buttons, which act on the rows selected at that moment.
            Select(view, {1, 3});
            Click(panel, "buttonSelect");
            EXPECT_EQ(Column(view, "Status").join(u','), QStringLiteral(",Selected,,Selected,"));
            Click(panel, "buttonHelp");
            Click(panel, "buttonOK");
        });
    EXPECT_EQ(panel.runModal(), 1);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Please select one or more frames"));
    // The marks are the panel's result, indexed by frame: 1 and 3 are set, as in the Status
    // column.
    EXPECT_EQ(panel.vSelected, (std::vector<signed char>{0, 1, 0, 1, 0}));
    ASSERT_EQ(driver.helpPages.size(), 1u);
    EXPECT_TRUE(driver.helpPages[0].toLocalFile().endsWith(QStringLiteral("Book/edit_remove_frames.html")));

    // The caller resets the marks and runs again; the close box answers 0.
    panel.vSelected.assign(5, 0);
    driver.answerModal(
        [&](QWidget* w)
        {
            // The table shows the cleared marks although it last displayed frames 1 and 3 as
            // selected, so a new run picks up what the caller put into vSelected.
            EXPECT_EQ(Column(view, "Status").join(u','), QStringLiteral(",,,,"));
            Select(view, {4});
            Click(panel, "buttonSelect");
            w->close();
        });
    EXPECT_EQ(panel.runModal(), 0);
    driver.answerModal([&](QWidget*) { Click(panel, "buttonCancel"); });
    EXPECT_EQ(panel.runModal(), 0);

    // The preview follows the last selected row.
    Select(view, {0, 3});
    // With rows 0 and 3 selected the preview must be frame 3, so the expected image is made from
    // that frame of the same file.
    std::unique_ptr<NSImage> expected(DicomImage::getImage_ofFile(3, file.get()));
    ASSERT_NE(panel.previewImage(), nullptr);
    EXPECT_EQ(panel.previewImage()->CGImage(), expected->CGImage());
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(NSSelectFrameTest, TheComboListsEveryFrameFromTheActiveOne)
{
    NSMacTestDriver driver;
    NSSelectFrame panel;
    ASSERT_NE(panel.window(), nullptr);
    panel.initWithFrameCount_andActiveFrame(12, 5);
    auto* combo = panel.outlet<NSComboBox>("comboFrames");
    ASSERT_EQ(combo->numberOfItems(), 12);
    // The numbers are padded with blanks to four characters: 0 gets three blanks in front, 11 gets
    // two.
    EXPECT_EQ(combo->itemObjectValueAtIndex(0), QStringLiteral("   0"));
    EXPECT_EQ(combo->itemObjectValueAtIndex(11), QStringLiteral("  11"));
    EXPECT_EQ(combo->indexOfSelectedItem(), 5);

    driver.answerModal(
        [&](QWidget*)
        {
            combo->clickItemAtIndex(9);
            Click(panel, "buttonCancel");
        });
    EXPECT_EQ(panel.runModal(), 0);
    // The combo box was moved to 9 before Cancel, but the selected frame is still the active 5: a
    // choice counts only once OK is pressed.
    EXPECT_EQ(panel.getSelectedFrame(), 5);
    driver.answerModal([&](QWidget* w) { w->close(); });
    EXPECT_EQ(panel.runModal(), 0);
    driver.answerModal(
        [&](QWidget*)
        {
            combo->clickItemAtIndex(7);
            Click(panel, "buttonOK");
        });
    EXPECT_EQ(panel.runModal(), 1);
    // The same panel is run a third time, and now OK takes over the entry chosen in the combo box.
    EXPECT_EQ(panel.getSelectedFrame(), 7);
    panel.initWithFrameCount_andActiveFrame(3, 1); // a second series empties the list first
    // Entries added to the old ones would make 15. The selection also moves from 7, which the
    // shorter list does not have, to the new active frame 1.
    EXPECT_EQ(combo->numberOfItems(), 3);
    EXPECT_EQ(combo->indexOfSelectedItem(), 1);
    EXPECT_EQ(driver.unansweredModals, 0);
}
