// Commands a user reaches through the menus, driven as the user drives them: the menu opens (and
// validates its items as it does on a click on its title), a click on the item fires it, the windows it
// opens are answered with clicks. Remove Frames after Set Frame Range (offered at once, listing the
// frames left after a removal), and a protected file opened without its password (asked for, and asked
// again when the typed one does not open it), Print Series' sheet on the main window, and the progress
// window of a filter run over the frame range; the padlock of a protected series that did not open;
// Movies To DICOM telling why a movie failed.
#include "AppTestSupport.h"

#include "CDicomDir.h"
#include "CDicomDirSeries.h"
#include "CDicomSeries.h"
#include "CTile.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "MCImage.h"
#include "MacTestSupport.h"
#include "NSComboBox.h"
#include "NSMainWindow.h"
#include "NSBundle.h"
#include "NSEvent.h"
#include "NSMenu.h"
#include "NSSlider.h"
#include "NSTableView.h"
#include "NSViewFrames.h"
#include "NSViewPane.h"
#include "NSViewSeries.h"
#include "NSUserOptions.h"
#include "NSWindow.h"
#include "PasswordContainer.h"
#include "ViewerTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global, Qt::MouseButtons state,
                                      Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace
{
// Opens the item's menu as a click on its title does and clicks the item; false when the opened menu
// showed it disabled (the click then does nothing and the menu is closed).
bool ClickMenuItem(const QStringList& path, NSInteger tag)
{
    NSMenuItem* item = apptest::MenuItem(path, tag);
    EXPECT_NE(item, nullptr) << tag;
    if (!item || !item->menu() || !item->menu()->qMenu()) return false;
    QMenu* menu = item->menu()->qMenu();
    menu->popup(QPoint(10, 10));
    QApplication::processEvents();
    QAction* action = item->qAction();
    const bool enabled = action->isEnabled();
    const QRect at = menu->actionGeometry(action);
    EXPECT_FALSE(at.isEmpty()) << tag;
    NSMacTestDriver::click(menu, at.center());
    if (menu->isVisible()) menu->hide();
    QApplication::processEvents();
    return enabled;
}

void ClickButton(QWidget* window, const char* name)
{
    auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    NSMacTestDriver::click(button);
}

// The presses a click sent through the window system (as a user's click arrives, and as a window a
// modal run blocks does not get it) brings to the window or any widget in it.
int PressesOfAClickOn(QWidget* target)
{
    struct Counter : QObject
    {
        QWidget* window = nullptr;
        int presses = 0;
        bool eventFilter(QObject* receiver, QEvent* event) override
        {
            auto* widget = qobject_cast<QWidget*>(receiver);
            if (event->type() == QEvent::MouseButtonPress && widget && widget->window() == window) ++presses;
            return false;
        }
    } counter;
    counter.window = target->window();
    qApp->installEventFilter(&counter);
    QWindow* window = target->window()->windowHandle();
    const QPointF local = target->mapTo(target->window(), target->rect().center());
    qt_handleMouseEvent(window, local, window->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                        QEvent::MouseButtonPress, Qt::NoModifier, 0);
    qt_handleMouseEvent(window, local, window->mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                        QEvent::MouseButtonRelease, Qt::NoModifier, 1);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&counter);
    return counter.presses;
}

QString WriteFrames(QTemporaryDir& dir, const QString& name, int frames)
{
    const QString path = dir.filePath(name);
    Fixture({QStringLiteral("image"), path, QStringLiteral("frames=%1").arg(frames)});
    return path;
}
} // namespace

TEST(AppInUse, RemoveFramesIsOfferedAfterSetFrameRangeAndTheFrameCountFollowsTheRemoval)
{
    QTemporaryDir dir;
    const QString path = WriteFrames(dir, QStringLiteral("six.dcm"), 6);
    apptest::LaunchedShell shell;
    ASSERT_NE(shell.delegate.openFile(path), nullptr);
    DICOMDocument* doc = shell.delegate.getDocument();
    doc->setActiveSeries(0);
    CDicomSeries* series = doc->getSeries(uint64_t(0))->getDICOMSeries();
    ASSERT_EQ(series->GetFrameCount(), 6u);
    const QStringList edit{QStringLiteral("Edit")};

    // Edit > Set Frame Range...: frames 2 to 4.
    shell.driver.answerModal(
        [](QWidget* w)
        {
            w->findChild<NSComboBox*>(QStringLiteral("comboFromFrame"))->clickItemAtIndex(2);
            w->findChild<NSComboBox*>(QStringLiteral("comboToFrame"))->clickItemAtIndex(4);
            ClickButton(w, "buttonOK");
        });
    ASSERT_TRUE(ClickMenuItem(edit, 2030));
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_EQ(series->GetFrameRangeFrom(), 2u);
    EXPECT_EQ(series->GetFrameRangeTo(), 4u);

    // Edit > Remove Frame(s)... is offered at once, and removes frames 0 and 5.
    shell.driver.answerModal(
        [](QWidget* w)
        {
            auto* table = w->findChild<NSTableView*>(QStringLiteral("tableView"));
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table->numberOfRows(), 6);
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{0, 5}, false);
            ClickButton(w, "buttonSelect");
            ClickButton(w, "buttonOK");
        });
    ASSERT_TRUE(ClickMenuItem(edit, 2190)) << "Remove Frame(s) disabled after Set Frame Range";
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    ASSERT_EQ(series->GetFrameCount(), 4u);

    // What the window shows follows: the frame slider ends at the new last frame, End goes there, and
    // the range stays inside the frames left.
    auto* slider = shell.delegate.getMainWindowController()->outlet<NSSlider>("sliderFrame");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->maxValue(), 3);
    NSMacTestDriver::typeKey(shell.delegate.getMainWindow(), Qt::Key_End);
    EXPECT_EQ(series->GetActiveFrame(), 3);
    EXPECT_EQ(slider->intValue(), 3);
    EXPECT_LE(series->GetFrameRangeTo(), 3u);
    EXPECT_LE(series->GetFrameRangeFrom(), series->GetFrameRangeTo());
    // A second removal is offered again, on the four frames now there.
    shell.driver.answerModal(
        [](QWidget* w)
        {
            EXPECT_EQ(w->findChild<NSTableView*>(QStringLiteral("tableView"))->numberOfRows(), 4);
            ClickButton(w, "buttonCancel");
        });
    EXPECT_TRUE(ClickMenuItem(edit, 2190));
    EXPECT_EQ(series->GetFrameCount(), 4u);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
}

TEST(AppInUse, AProtectedFileOpenedFromTheFileMenuAsksForItsPassword)
{
    QTemporaryDir dir;
    const QString path = WriteFrames(dir, QStringLiteral("locked.dcm"), 2);
    ASSERT_TRUE(EncryptFile(path.toUtf8().constData(), path.toUtf8().constData(), "file key"));
    const QStringList file{QStringLiteral("File")};
    struct Case
    {
        std::vector<const char*> answers; // null: Cancel
        size_t opened;
    };
    // Cancel opens nothing; a wrong password is asked again; the right one opens the frames.
    for (const Case& c : {Case{{nullptr}, 0}, Case{{"wrong", "file key"}, 1}, Case{{"file key"}, 1}})
    {
        apptest::LaunchedShell shell;
        shell.driver.panelAnswers.push_back(QStringList{path});
        int asked = 0;
        for (const char* answer : c.answers)
            shell.driver.answerModal(
                [answer, &asked](QWidget* window)
                {
                    auto* field = window->findChild<QLineEdit*>(QStringLiteral("textPassword"));
                    ASSERT_NE(field, nullptr) << "not a password question: " << window->windowTitle().toStdString();
                    ++asked;
                    if (!answer)
                    {
                        ClickButton(window, "buttonCancel");
                        return;
                    }
                    field->setText(QString::fromLatin1(answer));
                    ClickButton(window, "buttonOK");
                });
        ASSERT_TRUE(ClickMenuItem(file, 1012));
        EXPECT_EQ(asked, int(c.answers.size()));
        EXPECT_EQ(shell.driver.unansweredModals, 0);
        DICOMDocument* doc = shell.delegate.getDocument();
        ASSERT_EQ(doc->getSeriesCount(), c.opened);
        if (c.opened)
        {
            EXPECT_EQ(doc->getSeries(uint64_t(0))->getFrameCount(), 2u);
        }
        // Nothing says the file is broken: it was asked for, not refused.
        for (const auto& alert : shell.driver.alerts)
            EXPECT_EQ(alert.messageText.indexOf(QStringLiteral("Invalid")), -1) << alert.messageText.toStdString();
    }
}

TEST(AppInUse, PrintSeriesAsksInASheetOfTheMainWindowThatHoldsItUntilAnswered)
{
    QTemporaryDir dir;
    const QString path = WriteFrames(dir, QStringLiteral("two.dcm"), 2);
    apptest::LaunchedShell shell;
    ASSERT_NE(shell.delegate.openFile(path), nullptr);
    shell.delegate.getDocument()->setActiveSeries(0);
    QWidget* main = shell.delegate.getMainWindow();
    ASSERT_NE(main, nullptr);
    // What the window system tells a window when a modal window starts or stops holding its input.
    struct Blocking : QObject
    {
        QStringList seen;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::WindowBlocked) seen << QStringLiteral("blocked");
            if (event->type() == QEvent::WindowUnblocked) seen << QStringLiteral("unblocked");
            return false;
        }
    } mainBlocking;
    main->installEventFilter(&mainBlocking);
    // The second window is no part of the main window's: it goes on taking input.
    Blocking secondBlocking;
    QWidget* second = shell.delegate.getSecondWindow();
    ASSERT_NE(second, nullptr);
    second->installEventFilter(&secondBlocking);
    bool answered = false;
    shell.driver.answerModal(
        [&](QWidget* sheet)
        {
            answered = true;
            EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
            EXPECT_EQ(NSWindow::sheetParent(sheet), main);
            // The main window waits for the answer: a click on it goes nowhere.
            EXPECT_EQ(mainBlocking.seen, QStringList{QStringLiteral("blocked")});
            EXPECT_EQ(PressesOfAClickOn(main), 0);
            EXPECT_EQ(secondBlocking.seen, QStringList());
            ClickButton(sheet, "buttonCancel");
        });
    // Ctrl+P, typed in the main window.
    NSMacTestDriver::typeKey(main, Qt::Key_P, Qt::ControlModifier);
    QApplication::processEvents();
    main->removeEventFilter(&mainBlocking);
    second->removeEventFilter(&secondBlocking);
    EXPECT_TRUE(answered);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_EQ(NSWindow::attachedSheet(main), nullptr);
    // Answered, the sheet lets the main window go.
    EXPECT_EQ(mainBlocking.seen, (QStringList{QStringLiteral("blocked"), QStringLiteral("unblocked")}));
    EXPECT_EQ(secondBlocking.seen, QStringList());
}

TEST(AppInUse, AFilterChosenFromTheMenuOverTheFrameRangeShowsOneProgressWindowAndReachesEveryFrame)
{
    QTemporaryDir dir;
    // More frames than a run finishes before its window would show.
    constexpr unsigned long kFrames = 300;
    const QString path = WriteImage(
        dir, QStringLiteral("long.dcm"),
        {QStringLiteral("frames=%1").arg(kFrames), QStringLiteral("rows=16"), QStringLiteral("cols=16")});
    apptest::LaunchedShell shell;
    ASSERT_NE(shell.delegate.openFile(path), nullptr);
    DICOMDocument* doc = shell.delegate.getDocument();
    doc->setActiveSeries(0);
    CDicomSeries* series = doc->getSeries(uint64_t(0))->getDICOMSeries();
    ASSERT_EQ(series->GetFrameCount(), kFrames);
    const auto pixels = [&](unsigned long f)
    {
        MCImage* image = series->GetImage(f);
        return image ? QByteArray(reinterpret_cast<const char*>(image->GetImageBits()),
                                  int(image->GetLineWidth() * image->GetHeight()))
                     : QByteArray();
    };
    std::vector<QByteArray> before;
    for (unsigned long f = 0; f < kFrames; ++f)
        before.push_back(pixels(f));

    // Edit > Set Frame Range...: all frames; Edit > Apply To Frame Range > Processing Actions.
    shell.driver.answerModal(
        [](QWidget* w)
        {
            auto* to = w->findChild<NSComboBox*>(QStringLiteral("comboToFrame"));
            w->findChild<NSComboBox*>(QStringLiteral("comboFromFrame"))->clickItemAtIndex(0);
            to->clickItemAtIndex(to->numberOfItems() - 1);
            ClickButton(w, "buttonOK");
        });
    ASSERT_TRUE(ClickMenuItem({QStringLiteral("Edit")}, 2030));
    const bool applied = GetApplyProcessingToRange();
    if (!applied)
    {
        ASSERT_TRUE(ClickMenuItem({QStringLiteral("Edit"), QStringLiteral("Apply To Frame Range")}, 2041));
    }
    ASSERT_TRUE(GetApplyProcessingToRange());

    // Filter > Smoothing..., radius as offered, OK: one progress window over the run.
    int sessions = 0;
    shell.driver.onSession = [&](QWidget* window)
    {
        ++sessions;
        EXPECT_NE(window->findChild<QProgressBar*>(QStringLiteral("progressBar")), nullptr);
        EXPECT_NE(window->findChild<QAbstractButton*>(QStringLiteral("buttonCancel")), nullptr);
    };
    shell.driver.answerModal([](QWidget* w) { ClickButton(w, "buttonOK"); });
    ASSERT_TRUE(ClickMenuItem({QStringLiteral("Filter")}, 6013));
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_EQ(sessions, 1);
    unsigned long changed = 0;
    for (unsigned long f = 0; f < kFrames; ++f)
        if (pixels(f) != before[f]) ++changed;
    EXPECT_EQ(changed, kFrames) << "the run stopped short of the range";
    shell.driver.onSession = {};
    if (!applied) SetApplyProcessingToRange(false);
}

TEST(AppInUse, AProtectedSeriesNoneOfWhoseFilesOpensShowsThePadlockInItsThumbnailAndItsTile)
{
    // The sample disc with its first two series protected after the DICOMDIR was written, each under a
    // password of its own: the disc's question is answered with one, so the other series' files stay shut.
    auto disc = MakeSampleDisc();
    const CStringA folder((disc->path() + QLatin1Char('/')).toUtf8().constData());
    {
        CDicomDir probe;
        ASSERT_TRUE(probe.CreateFromDICOMDIR(folder, "DICOMDIR"));
        ASSERT_GE(probe.GetPatient(0)->GetStudy(0)->GetSeriesCount(), 2u);
        for (unsigned long s = 0; s < 2; ++s)
        {
            CDicomDirSeries* record = probe.GetSeries(0, 0, s);
            for (unsigned long i = 0; i < record->GetFileCount(); ++i)
            {
                const CStringA file = CDicomSeries::GetRecordFilePath(record, record->GetPath(), i);
                ASSERT_TRUE(EncryptFile(file.GetString(), file.GetString(), s == 0 ? "disc key" : "other key"));
            }
        }
    }
    NSBundle::setMainBundlePath(QStringLiteral(QM_PELLUCOR_BUNDLE)); // the padlock picture
    struct BundleBack
    {
        ~BundleBack() { NSBundle::setMainBundlePath(QString()); }
    } back;
    apptest::LaunchedShell shell;
    apptest::AnswerPasswords(shell.driver, {"disc key"});
    shell.delegate.openCommandLineDICOMDIRs({disc->filePath(QStringLiteral("DICOMDIR"))});
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    DICOMDocument* doc = shell.delegate.getDocument();
    std::vector<uint64_t> locked;
    for (uint64_t i = 0; i < doc->getSeriesCount(); ++i)
        if (doc->getSeries(i)->isProtectedWithoutFiles()) locked.push_back(i);
    ASSERT_EQ(locked.size(), 1u) << "one series under the other password";
    DICOMSeries* series = doc->getSeries(locked[0]);

    const QImage lockPicture = QImage(QStringLiteral(QM_SOURCE_DIR "/resources/mac/images/lock.png"));
    ASSERT_FALSE(lockPicture.isNull());
    const QColor padlock = lockPicture.pixelColor(lockPicture.width() / 2, lockPicture.height() / 2);
    const auto near = [&](const QColor& c)
    {
        return std::max({std::abs(c.red() - padlock.red()), std::abs(c.green() - padlock.green()),
                         std::abs(c.blue() - padlock.blue())}) <= 8;
    };

    // Its thumbnail says so and shows the padlock.
    NSViewPane* pane = shell.delegate.viewPane;
    ASSERT_NE(pane, nullptr);
    long item = -1;
    for (unsigned long i = 0; i < pane->getTileCount() && item < 0; ++i)
        if (pane->seriesOfItem(i) == series) item = long(i);
    ASSERT_GE(item, 0);
    EXPECT_EQ(pane->frameLineOfItem((unsigned long)item), QStringLiteral("Password protected"));
    const NSRect picture = pane->pictureRectOfItem((unsigned long)item);
    const QImage paneShot = pane->grab().toImage();
    EXPECT_TRUE(near(paneShot.pixelColor(int(picture.center().x()), int(picture.center().y()))))
        << paneShot.pixelColor(int(picture.center().x()), int(picture.center().y())).name().toStdString();

    // A single click on the thumbnail shows the series: its tile holds the padlock.
    NSEvent down = NSEvent::mouseEvent(NSEventTypeLeftMouseDown, pane->convertPointToWindow(picture.center()), 0, 1);
    NSEvent up = NSEvent::mouseEvent(NSEventTypeLeftMouseUp, pane->convertPointToWindow(picture.center()), 0, 1);
    pane->dispatchEvent(down);
    pane->dispatchEvent(up);
    QApplication::processEvents();
    EXPECT_EQ(doc->getSeries(), series);
    NSViewFrames* view = shell.delegate.getSeriesView();
    if (!view || !view->isVisible()) view = shell.delegate.getFramesView();
    ASSERT_NE(view, nullptr);
    long tile = -1;
    for (long t = 0; t < view->getTilesCount() && tile < 0; ++t)
        if (view->getDicomSeriesOfTile(uint32_t(t)) == series->getDICOMSeries()) tile = t;
    ASSERT_GE(tile, 0) << "the clicked series is in no tile";
    const CRect& in = view->getTile(uint32_t(tile))->m_rcInner;
    const QImage viewShot = view->grab().toImage();
    const QColor centre = viewShot.pixelColor((in.left + in.right) / 2, (in.top + in.bottom) / 2);
    EXPECT_TRUE(near(centre)) << centre.name().toStdString();
}

TEST(AppInUse, MoviesToDicomFromTheBatchMenuNamesEachMovieThatFailsAndWhy)
{
    // Movies no reader takes: junk under a movie's name, and an empty one.
    struct Case
    {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {{"junk.mov", QByteArray(5000, 'x')}, {"empty.mp4", QByteArray()}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString movie = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(WriteFileBytes(movie, c.content));
        apptest::LaunchedShell shell;
        shell.driver.panelAnswers.push_back(QStringList{dir.path()});
        bool converted = false;
        shell.driver.answerModal(
            [&](QWidget* w)
            {
                ClickButton(w, "buttonBrowse");
                auto* convert = w->findChild<QAbstractButton*>(QStringLiteral("buttonConvert"));
                ASSERT_NE(convert, nullptr);
                EXPECT_TRUE(convert->isEnabled()) << "a folder was chosen";
                NSMacTestDriver::click(convert);
                converted = true;
                ClickButton(w, "buttonClose");
            });
        ASSERT_TRUE(ClickMenuItem({QStringLiteral("Batch")}, 11070));
        EXPECT_TRUE(converted);
        EXPECT_EQ(shell.driver.unansweredModals, 0);
        // One message for the run: the movie, the error and the reader's own reason after it.
        ASSERT_EQ(shell.driver.alerts.size(), 1u);
        const QString told = shell.driver.alerts[0].messageText + QLatin1Char('\n') +
                             shell.driver.alerts[0].informativeText;
        EXPECT_NE(told.indexOf(movie), -1) << told.toStdString();
        const QString said = QStringLiteral("Error 21: The movie could not be read: ");
        const qsizetype at = told.indexOf(said);
        ASSERT_NE(at, -1) << told.toStdString();
        EXPECT_GT(told.mid(at + said.size()).trimmed().size(), 0) << "no reason after the message";
        EXPECT_EQ(told.indexOf(QStringLiteral("memory")), -1) << told.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QString::fromLatin1(c.name)});
    }
}
