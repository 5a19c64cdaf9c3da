// The file hex editor and the recent-file list it shares with the file hex viewer.
#include "MacTestSupport.h"
#include "NSComboBox.h"
#include "NSFileHexEditor.h"
#include "NSHexRecentFiles.h"
#include "NSMacTestDriver.h"
#include "NSTableView.h"
#include "NSTextField.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// The returned path lies inside the temporary directory, so it names a file only as long as the
// caller keeps that directory object alive.
QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return path;
}

// The panel as its opener runs it, with the actions a user takes inside the run.
struct Editor
{
    // Members are built in the order they are declared, so the driver exists before the panel is
    // created and initialized, and it outlives the panel on destruction.
    NSMacTestDriver driver;
    NSFileHexEditor panel;
    Editor() { panel.initialize(); }

    void press(const char* button) { NSMacTestDriver::click(panel.outlet<QPushButton>(button)); }
    // The answer for the open panel must be queued before the button is pressed, because the open
    // panel runs inside that press.
    void choose(const QString& path)
    {
        driver.panelAnswers.push_back(QStringList{path});
        press("buttonSelectFile");
    }
    // Clicks the middle of a byte's hex cell. With 16 bytes a row, byte 18 is column 2 of row 1;
    // at a line height of 20 and no scrolling, y is 20 + 10 = 30. Subtracting the scroll position
    // turns the position in the content into one in the viewport, so the row must be scrolled into
    // view for the click to reach it.
    void clickByte(uint64_t i)
    {
        NSHexView* grid = panel.hexView();
        const auto& L = grid->gridLayout();
        const auto& cell = L.arHexPos[i % 16];
        const auto y =
            int64_t(i / 16) * L.nLineHeight + L.nLineHeight / 2 - int64_t(grid->getScrollPosition());
        NSMacTestDriver::click(grid->viewport(), QPoint(int((cell.first + cell.second) / 2), int(y)));
    }
    // The count panel runs inside the press of the button, so its answer is queued first. The
    // lambda keeps only the pointer to the count, which must still be valid at that time.
    void addBytes(const char* count)
    {
        driver.answerModal(
            [count](QWidget* window)
            {
                window->findChild<NSTextField*>(QStringLiteral("textFieldNumberOfBytes"))
                    ->setStringValue(QString::fromLatin1(count));
                NSMacTestDriver::click(window->findChild<QPushButton*>(QStringLiteral("buttonOK")));
            });
        press("buttonAddBytes");
    }
    // Gives an empty list both when no file is loaded and when the loaded file has no bytes; the
    // size text or the alerts have to tell the two apart.
    Bytes bytes() const
    {
        const unsigned char* p = panel.getData();
        return p ? Bytes(p, p + panel.getDataSize()) : Bytes();
    }
    QString sizeText() const { return panel.textFieldSize()->stringValue(); }
};

// Reads the defaults key directly instead of going through NSHexRecentFiles::load, so the tests
// see what was stored and not just what the class reports. An absent key gives an empty list.
QStringList StoredList()
{
    QStringList list;
    if (const auto stored =
            NSUserDefaults::standardUserDefaults().arrayForKey(QStringLiteral("File HEX Editor Files")))
        for (const QJsonValue& v : *stored)
            list << v.toString();
    return list;
}
} // namespace

TEST(FileHexEditor, RecentFilesPersistOncePerPathInOrder)
{
    MacHomeScope home;
    QStringList list = NSHexRecentFiles::load();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(NSHexRecentFiles::add(list, QStringLiteral("/data/b.dcm")));
    EXPECT_TRUE(NSHexRecentFiles::add(list, QStringLiteral("/data/a.bin")));
    // The result says whether the list changed. A path already listed and an empty path both
    // answer false, and the repeated path keeps its old place: b.dcm stays before a.bin.
    EXPECT_FALSE(NSHexRecentFiles::add(list, QStringLiteral("/data/b.dcm")));
    EXPECT_FALSE(NSHexRecentFiles::add(list, QString()));
    // A later run reads the file the defaults were written to.
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(StoredList(), (QStringList{QStringLiteral("/data/b.dcm"), QStringLiteral("/data/a.bin")}));
    QFile file(NSUserDefaults::standardPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("File HEX Editor Files"));
    list = NSHexRecentFiles::load();
    EXPECT_EQ(list.size(), 2);
    NSComboBox combo;
    NSHexRecentFiles::fill(&combo, list);
    ASSERT_EQ(combo.numberOfItems(), 2);
    EXPECT_EQ(combo.itemObjectValueAtIndex(1), QStringLiteral("/data/a.bin"));
}

TEST(FileHexEditor, AddDeleteAndRestoreTheFileLastLoaded)
{
    MacHomeScope home;
    QTemporaryDir dir;
    const QString first = WriteFile(dir, "first.bin", QByteArray("\x01\x02\x03\x04", 4));
    const QString second = WriteFile(dir, "second.txt", QByteArray("hello"));
    Editor e;
    // The checks sit in a lambda that would be skipped without a failure if the panel never ran
    // it; this flag proves that it did.
    bool ran = false;
    e.driver.answerModal(
        [&](QWidget*)
        {
            ran = true;
            EXPECT_TRUE(e.bytes().empty()); // nothing until a file is chosen
            EXPECT_FALSE(e.panel.buttonDeleteData()->isEnabled());
            e.choose(first);
            EXPECT_EQ(e.bytes(), (Bytes{1, 2, 3, 4}));
            // Takes a picture of the panel only when the environment variable names a folder;
            // without it the test does the same checks and writes no image.
            if (const QByteArray shots = qgetenv("HEXVIEW_SHOTS"); !shots.isEmpty())
                e.panel.window()->grab().save(QString::fromLocal8Bit(shots) +
                                              QStringLiteral("/file-hex-editor.png"));
            EXPECT_EQ(e.sizeText(), QStringLiteral("4 (Bytes)"));
            EXPECT_TRUE(e.panel.buttonDeleteData()->isEnabled());

            // Four zero bytes after the cursor byte 03; the cursor is gone afterwards.
            e.clickByte(2);
            // The insertion point comes from this cursor, so a click that missed the byte must
            // stop here and not show up later as wrong contents.
            ASSERT_EQ(e.panel.hexView()->getHighlightedChar(), 2u);
            e.addBytes("4");
            EXPECT_EQ(e.bytes(), (Bytes{1, 2, 3, 0, 0, 0, 0, 4}));
            EXPECT_EQ(e.panel.hexView()->getHighlightedChar(), NSHexView::kNone);
            // Delete with nothing chosen keeps every byte.
            e.press("buttonDeleteData");
            EXPECT_EQ(e.bytes(), (Bytes{1, 2, 3, 0, 0, 0, 0, 4}));
            e.clickByte(0);
            e.press("buttonDeleteData");
            // Only the cursor byte goes: eight bytes become seven, and the added zeros stay.
            EXPECT_EQ(e.bytes(), (Bytes{2, 3, 0, 0, 0, 0, 4}));
            EXPECT_EQ(e.sizeText(), QStringLiteral("7 (Bytes)"));
            // Restore gives back the file as it was read.
            e.press("buttonReload");
            EXPECT_EQ(e.bytes(), (Bytes{1, 2, 3, 4}));

            // Another file: restoring now gives it back, not the first.
            e.choose(second);
            // Byte 1 is the "e" of "hello", so deleting it leaves "hllo".
            e.clickByte(1);
            e.press("buttonDeleteData");
            EXPECT_EQ(e.bytes(), (Bytes{'h', 'l', 'l', 'o'}));
            e.press("buttonReload");
            EXPECT_EQ(e.bytes(), (Bytes{'h', 'e', 'l', 'l', 'o'}));

            // An unreadable file: a warning, and the previous content stays.
            e.choose(dir.filePath(QStringLiteral("missing.bin")));
            // Alerts add up over the whole run. A count of one therefore also shows that nothing
            // before this, including Delete without a cursor, raised a message.
            ASSERT_EQ(e.driver.alerts.size(), 1u);
            EXPECT_EQ(e.driver.alerts[0].messageText, QStringLiteral("The file could not be read!"));
            EXPECT_EQ(e.bytes(), (Bytes{'h', 'e', 'l', 'l', 'o'}));
            // Cancel in the open panel changes nothing.
            e.driver.panelAnswers.push_back(std::nullopt);
            e.press("buttonSelectFile");
            EXPECT_EQ(e.bytes(), (Bytes{'h', 'e', 'l', 'l', 'o'}));

            // The same file again is listed once; the combo box opens a listed file.
            e.choose(first);
            NSComboBox* combo = e.panel.comboRecentFiles();
            // Two files were opened, one of them twice, and a third could not be read. Two entries
            // mean that neither the repeat nor the failed path was added; the selection moves to
            // the file opened last, entry 0.
            ASSERT_EQ(combo->numberOfItems(), 2);
            EXPECT_EQ(combo->indexOfSelectedItem(), 0);
            // No answer is queued for an open panel here: choosing an entry loads its file
            // directly.
            combo->clickItemAtIndex(1);
            EXPECT_EQ(e.bytes(), (Bytes{'h', 'e', 'l', 'l', 'o'}));
            e.press("buttonOK");
        });
    EXPECT_EQ(e.panel.runModal(), 1);
    EXPECT_TRUE(ran);
    EXPECT_EQ(e.driver.unansweredModals, 0);
    EXPECT_EQ(StoredList(), (QStringList{first, second}));
}

TEST(FileHexEditor, RecentFilesAcrossRunsAndEmptyOrVanishedFiles)
{
    MacHomeScope home;
    QTemporaryDir dir;
    const QString empty = WriteFile(dir, "empty.bin", QByteArray());
    const QString gone = WriteFile(dir, "gone.bin", QByteArray("abc"));
    {
        // The block destroys the first editor before the second one is built, so the list can
        // reach the second run only through the stored defaults.
        Editor e;
        e.driver.answerModal(
            [&](QWidget*)
            {
                e.choose(gone);
                // An empty file counts as opened: it replaces the three bytes of the file before
                // it and joins the recent list, but leaves nothing to delete or export.
                e.choose(empty);
                EXPECT_TRUE(e.bytes().empty());
                EXPECT_EQ(e.sizeText(), QStringLiteral("0 (Bytes)"));
                EXPECT_FALSE(e.panel.buttonDeleteData()->isEnabled());
                EXPECT_FALSE(e.panel.buttonExportToFile()->isEnabled());
                e.press("buttonReload"); // the empty file is what restoring gives back
                EXPECT_TRUE(e.bytes().empty());
                e.press("buttonCancel");
            });
        // The run ends with Cancel, yet both paths are found again below, so the list does not
        // depend on OK.
        EXPECT_EQ(e.panel.runModal(), 0);
    }
    // Removed only after it was listed, which leaves a recent entry whose file can no longer be
    // read.
    QFile::remove(gone);
    NSUserDefaults::resetStandardUserDefaults(); // a later run of the program
    Editor e;
    e.driver.answerModal(
        [&](QWidget*)
        {
            NSComboBox* combo = e.panel.comboRecentFiles();
            ASSERT_EQ(combo->numberOfItems(), 2);
            EXPECT_EQ(combo->itemObjectValueAtIndex(0), gone);
            EXPECT_TRUE(e.bytes().empty()); // nothing is opened by itself
            combo->clickItemAtIndex(0);
            ASSERT_EQ(e.driver.alerts.size(), 1u);
            EXPECT_EQ(e.driver.alerts[0].messageText, QStringLiteral("The file could not be read!"));
            EXPECT_EQ(combo->numberOfItems(), 2); // it stays listed
            e.press("buttonHelp");
            e.press("buttonOK");
        });
    // The help book has to be in place before runModal, since the queued answer presses Help
    // inside that run.
    HelpBookScope book;
    EXPECT_EQ(e.panel.runModal(), 1);
    ASSERT_EQ(e.driver.helpPages.size(), 1u);
    EXPECT_TRUE(e.driver.helpPages[0].toString().contains(QStringLiteral("utilities_file_hex_editor")));
}
