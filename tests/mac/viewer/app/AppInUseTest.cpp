// Commands a user reaches through the menus, driven as the user drives them: the menu opens (and
// validates its items as it does on a click on its title), a click on the item fires it, the windows it
// opens are answered with clicks. Remove Frames after Set Frame Range (offered at once, listing the
// frames left after a removal), and a protected file opened without its password (asked for, and asked
// again when the typed one does not open it), Print Series' sheet on the main window, and the progress
// window of a filter run over the frame range.
#include "AppTestSupport.h"

#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "MCImage.h"
#include "MacTestSupport.h"
#include "NSComboBox.h"
#include "NSMainWindow.h"
#include "NSMenu.h"
#include "NSSlider.h"
#include "NSTableView.h"
#include "NSUserOptions.h"
#include "NSWindow.h"
#include "PasswordContainer.h"
#include "ViewerTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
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
    apptest::Shell shell;
    shell.launch();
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
        apptest::Shell shell;
        shell.launch();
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
    apptest::Shell shell;
    shell.launch();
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
    const QString path = dir.filePath(QStringLiteral("long.dcm"));
    Fixture({QStringLiteral("image"), path, QStringLiteral("frames=%1").arg(kFrames), QStringLiteral("rows=16"),
             QStringLiteral("cols=16")});
    apptest::Shell shell;
    shell.launch();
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
