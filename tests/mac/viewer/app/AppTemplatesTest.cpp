// The Utilities menu's template commands, stand-alone tools and dictionary files, driven through the menu
// items; templates checked with dcmdump and pydicom.
#include "AppTestSupport.h"

#include "CDicomFile.h"
#include "CDicomTag.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSDicomHeaderEditor.h"
#include "NSMenu.h"
#include "NSPopUpView.h"
#include "NSTableView.h"
#include "NSUtilities.h"
#include "files/FilesTestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
// The item of the tag in the Utilities menu or one of its submenus.
NSMenuItem* UtilitiesItem(NSInteger tag)
{
    // The search starts at the application's main menu; a shell without a menu bar, or a Utilities
    // item without a submenu, ends in null rather than a crash.
    NSMenuItem* utilities =
        NSApp->mainMenu() ? NSApp->mainMenu()->itemWithTitle(QStringLiteral("Utilities")) : nullptr;
    if (!utilities || !utilities->submenu()) return nullptr;
    // Items lying directly in the Utilities menu win over those in its submenus; after that the
    // first group in the listed order that holds the tag decides.
    if (NSMenuItem* item = utilities->submenu()->itemWithTag(tag)) return item;
    for (const char* sub : {"DICOM Templates", "Anonymizing Templates", "Dictionary"})
        if (NSMenuItem* group = utilities->submenu()->itemWithTitle(QString::fromLatin1(sub)); group && group->submenu())
            if (NSMenuItem* item = group->submenu()->itemWithTag(tag)) return item;
    return nullptr;
}

// Commands are checked straight after this call, so window answers and panel answers have to be
// queued before it. A missing item ends this helper through ASSERT_NE, but the calling test runs
// on and fails on its own checks as well.
void Send(NSInteger tag)
{
    NSMenuItem* item = UtilitiesItem(tag);
    ASSERT_NE(item, nullptr) << tag;
    EXPECT_TRUE(item->sendAction()) << tag;
    // The saved message is queued behind the command, as the run loop shows it.
    NSApp->sendPendingEvents();
}

// The button is found by object name at any depth below the window. ASSERT_NE returns from this
// helper alone, so a callback that presses two buttons still tries the second when the first is
// missing.
void Press(QWidget* w, const char* button)
{
    auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    NSMacTestDriver::click(b);
}

// QFile::encodeName gives the name in the encoding Qt uses for files, so the core classes open the
// same file as the Qt calls in these tests.
CStringA Local(const QString& path)
{
    return CStringA(QFile::encodeName(path).constData());
}

// A template of the elements (group, element, VR, value) written by the core writer.
void WriteTemplate(const QString& path, std::initializer_list<std::tuple<int, int, const char*, const char*>> elements)
{
    CDicomFile set;
    // Without group lengths the file holds just the elements passed in; a (gggg,0000) element
    // would show up as an extra row in the editor.
    set.SetHasGroupLength(false);
    for (const auto& [group, element, vr, value] : elements)
    {
        CDicomTag tag((unsigned short)group, (unsigned short)element, CStringA(vr), CStringA(value), CStringA());
        set.AddTag(&tag);
    }
    ASSERT_TRUE(set.WriteTemplate(Local(path), true));
}

} // namespace

TEST(AppTemplates, DefaultAnonymizingTemplateHoldsTheThirtySixEmptyElements)
{
    apptest::LaunchedShell shell;
    // Asked for after the shell is up, because the shell's home scope decides which folder the
    // application works in.
    const QString folder = NSUtilities::getTemplateFolder();
    const QString path = folder + QStringLiteral("/Default.kat");
    // Starting at -1 tells a table that was not found, or a window that did not open, from a table
    // with 0 rows.
    long rows = -1;
    shell.driver.answerModal(
        [&rows](QWidget* w)
        {
            if (auto* table = w->findChild<NSTableView*>()) rows = long(table->numberOfRows());
            Press(w, "buttonOK");
        });
    // The chosen name differs from the proposed Supplement55.kat, so the checks below tell the
    // proposal apart from the path really written.
    shell.driver.panelAnswers.push_back(QStringList{path});
    // The message is a global; clearing it keeps a text left by an earlier command from satisfying
    // the check after Send.
    thePopUpMessage.clear();
    Send(13022);
    EXPECT_EQ(rows, 36);
    ASSERT_EQ(shell.driver.panels.size(), 1u);
    EXPECT_FALSE(shell.driver.panels[0].open);
    EXPECT_EQ(shell.driver.panels[0].nameField, QStringLiteral("Supplement55.kat"));
    EXPECT_EQ(shell.driver.panels[0].allowedFileTypes, QStringList{QStringLiteral("kat")});
    EXPECT_EQ(thePopUpMessage, QStringLiteral("The template file was saved successfully"));

    // dcmdump reads the bare data set: the 36 elements in tag order, each without a value.
    const QStringList lines = ToolOutput(QStringLiteral("dcmdump"), {QStringLiteral("-f"), QStringLiteral("-te"), path})
                                  .split(u'\n', Qt::SkipEmptyParts)
                                  .filter(QRegularExpression(QStringLiteral("^\\(")));
    const QStringList expected = {
        "0008,0050", "0008,0080", "0008,0081", "0008,0090", "0008,1010", "0008,1030", "0008,103e", "0008,1040",
        "0008,1048", "0008,1050", "0008,1060", "0008,1070", "0008,1080", "0008,2111", "0010,0010", "0010,0020",
        "0010,0030", "0010,0032", "0010,0040", "0010,1000", "0010,1001", "0010,1005", "0010,1010", "0010,1020",
        "0010,1030", "0010,1040", "0010,1060", "0010,2154", "0010,2160", "0010,2180", "0010,21b0", "0010,4000",
        "0018,1000", "0018,1030", "0020,0010", "0020,4000"};
    QStringList tags;
    for (const QString& line : lines)
    {
        // A dump line begins like "(0008,0050) SH"; skipping the bracket and taking nine
        // characters leaves "0008,0050".
        tags << line.mid(1, 9);
        EXPECT_TRUE(line.contains(QStringLiteral("(no value available)"))) << line.toStdString();
    }
    // Comparing whole lists also catches a wrong order, a duplicate or an extra element, which a
    // search for each tag would miss.
    EXPECT_EQ(tags, expected);
}

TEST(AppTemplates, TemplateFromOneFileAppliedToAnotherChangesExactlyItsElements)
{
    apptest::LaunchedShell shell;
    QTemporaryDir dir;
    const QString a = dir.filePath("A.dcm"), b = dir.filePath("B.dcm");
    WriteImage(a, {"name=Doe^Jane", "id=A1", "sop=1.2.3.7.1", "study=1.2.3.7", "series=1.2.3.7.5"});
    WriteImage(b, {"name=Roe^Rick", "id=B2", "sop=1.2.3.8.1", "study=1.2.3.8", "series=1.2.3.8.5"});
    // The elements cover three cases: InstitutionName is set here for A, StationName for B, and
    // Manufacturer for both. After the insertion the result must read General, ST1 and Maker, so
    // the template wins where both have a value.
    SetElements(a, {"ManufacturerModelName=CT 9000", "Manufacturer=Maker", "InstitutionName=General"});
    SetElements(b, {"StationName=ST1", "Manufacturer=Other"});
    DICOMDocument* doc = shell.delegate.getDocument();
    doc->addSeries(new DICOMSeries(ReadSeries({a}).release()));
    // The template command works on the active series, so A has to be made active before the item
    // is sent.
    doc->setActiveSeries(0);

    // Made from the active file: the panel proposes the model's name; the template has neither pixel
    // data nor group lengths.
    const QString folder = NSUtilities::getTemplateFolder();
    const QString kdt = folder + QStringLiteral("/CT 9000.kdt");
    shell.driver.answerModal([](QWidget* w) { Press(w, "buttonOK"); });
    // The panel is answered without an extension while the file is looked for as "CT 9000.kdt", so
    // the command has to add the extension itself.
    shell.driver.panelAnswers.push_back(QStringList{folder + QStringLiteral("/CT 9000")});
    Send(13011);
    ASSERT_EQ(shell.driver.panels.size(), 1u);
    EXPECT_EQ(shell.driver.panels[0].nameField, QStringLiteral("CT 9000.kdt"));
    ASSERT_TRUE(QFileInfo::exists(kdt));
    const QString dump = ToolOutput(QStringLiteral("dcmdump"), {QStringLiteral("-f"), QStringLiteral("-te"), kdt});
    EXPECT_TRUE(dump.contains(QStringLiteral("[CT 9000]"))) << dump.toStdString();
    EXPECT_FALSE(dump.contains(QStringLiteral("(7fe0,0010)")));
    // The pattern accepts any group, as in (0008,0000) or (0010,0000), since a group length always
    // has element number 0000.
    EXPECT_FALSE(QRegularExpression(QStringLiteral("\\(....,0000\\)")).match(dump).hasMatch());

    // Inserted into the other file's header and written.
    CDicomFile other;
    ASSERT_TRUE(other.ReadFile(Local(b), true));
    {
        // The editor works on the address of the other file, which is declared outside this block,
        // so the file outlives the editor and is written after the editor is gone.
        NSDicomHeaderEditor editor;
        editor.setDicomFile(&other);
        shell.driver.panelAnswers.push_back(QStringList{kdt});
        // Answers are used in turn: this one is for the editor, the next for the preview. The
        // preview opens while this callback is still inside its first Press, so both must be
        // queued before runModal.
        shell.driver.answerModal(
            [&](QWidget* w)
            {
                Press(w, "buttonInsertTemplate");
                Press(w, "buttonOK");
            });
        shell.driver.answerModal([](QWidget* w) { Press(w, "buttonOK"); }); // the template's preview
        ASSERT_EQ(editor.runModal(), 1);
    }
    const QString written = dir.filePath("B-edited.dcm");
    // The result goes to a new file because the comparison below still needs B as it was.
    ASSERT_TRUE(other.WriteFile(Local(written)));
    // Every element of the result is the template's where the template has it, else the file's own.
    EXPECT_EQ(RunPython("import sys, pydicom\n"
                        "t, b, n = sys.argv[1].split('|')\n"
                        "t = pydicom.dcmread(t, force=True); b = pydicom.dcmread(b); n = pydicom.dcmread(n)\n"
                        "bad = [str(e.tag) for e in n if e.value != (t[e.tag] if e.tag in t else b[e.tag]).value]\n"
                        "bad += [str(k) for k in set(t.keys()) | set(b.keys()) if k not in n]\n"
                        "print(len(t) > 10, bad, n.InstitutionName, n.StationName, n.Manufacturer)\n",
                        kdt + QStringLiteral("|") + b + QStringLiteral("|") + written),
              "True [] General ST1 Maker");

    // A model name present but empty proposes the plain name, whatever the maker; Cancel writes nothing.
    SetElements(a, {"ManufacturerModelName="});
    // The changed file is read again as a second series, at index 1; the series loaded first is a
    // separate one read before the model name was emptied.
    doc->addSeries(new DICOMSeries(ReadSeries({a}).release()));
    doc->setActiveSeries(1);
    // Panels pile up in the driver's list, so it is emptied to let the count of 1 stand for this
    // command alone.
    shell.driver.panels.clear();
    shell.driver.answerModal([](QWidget* w) { Press(w, "buttonOK"); });
    shell.driver.panelAnswers.push_back(std::nullopt);
    Send(13021);
    ASSERT_EQ(shell.driver.panels.size(), 1u);
    EXPECT_EQ(shell.driver.panels[0].nameField, QStringLiteral("Template.kat"));
    // The folder still holds just the template from the first half of the test, which shows that
    // the cancelled panel left no .kat file behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("CT 9000.kdt")});
    EXPECT_EQ(shell.driver.unansweredModals, 0);
}

TEST(AppTemplates, EditKeepsTheFormerTemplateUnlessANewOneIsWritten)
{
    apptest::LaunchedShell shell;
    const QString folder = NSUtilities::getTemplateFolder();
    const QString path = folder + QStringLiteral("/Site.kdt");
    // Two elements make two editor rows, 0 and 1, which the deletion step further down selects to
    // empty the template.
    WriteTemplate(path, {{0x0008, 0x0080, "LO", "Clinic"}, {0x0008, 0x1010, "SH", "ST1"}});
    const QByteArray before = Bytes(path);
    struct stat st{};
    ASSERT_EQ(stat(path.toLocal8Bit().constData(), &st), 0);
    // Equal bytes alone would not show whether the file was replaced by a copy; an unchanged inode
    // shows that the same file is still there.
    const ino_t inode = st.st_ino;
    const QString working = NSUtilities::getWorkingDirectory();

    // A write that fails leaves the former file itself in place.
    shell.driver.panelAnswers.push_back(QStringList{path});
    // Held outside the callback so that the limit stays in force after the callback returns, until
    // the command has finished its attempt to save.
    std::unique_ptr<FileSizeLimit> limit;
    shell.driver.answerModal(
        [&](QWidget* w)
        {
            // Set just before OK, so that reading the template and opening the editor are done
            // without the limit.
            limit = std::make_unique<FileSizeLimit>(8);
            Press(w, "buttonOK");
        });
    Send(13012);
    // Lifted before the checks and the later steps, which write files of their own.
    limit.reset();
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    EXPECT_EQ(shell.driver.alerts[0].messageText, QStringLiteral("The template file could not be saved."));
    EXPECT_EQ(Bytes(path), before);
    ASSERT_EQ(stat(path.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_ino, inode);
    // Hidden files are listed too, so a temporary file left by the failed write would be seen even
    // with a dot name.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Site.kdt")});
    EXPECT_EQ(NSUtilities::getWorkingDirectory(), working);

    // Every element deleted: refused, the file as it was.
    shell.driver.alerts.clear();
    shell.driver.panelAnswers.push_back(QStringList{path});
    shell.driver.answerModal(
        [](QWidget* w)
        {
            auto* table = w->findChild<NSTableView*>();
            ASSERT_NE(table, nullptr);
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{0, 1}, false);
            Press(w, "buttonDeleteTag");
            Press(w, "buttonOK");
        });
    Send(13012);
    // Only the last alert is compared, so the check holds however many came before it; the list
    // must not be empty for back() to be valid.
    ASSERT_FALSE(shell.driver.alerts.empty());
    EXPECT_EQ(shell.driver.alerts.back().messageText, QStringLiteral("Empty template saving is not allowed."));
    EXPECT_EQ(Bytes(path), before);

    // A file that holds no data set is refused before any editor.
    const QString junk = folder + QStringLiteral("/Junk.kdt");
    Overwrite(junk, QByteArray(""));
    // No window answer is queued here: an editor that opened would count as an unanswered modal,
    // which the end of the test checks.
    shell.driver.panelAnswers.push_back(QStringList{junk});
    Send(13012);
    EXPECT_EQ(shell.driver.alerts.back().messageText, QStringLiteral("The template file could not be read."));

    // A new template from an empty set is refused before the save panel.
    shell.driver.panels.clear();
    // The new, empty editor is confirmed at once. No panel answer is queued, since the refusal has
    // to come before any panel.
    shell.driver.answerModal([](QWidget* w) { Press(w, "buttonOK"); });
    Send(13010);
    EXPECT_TRUE(shell.driver.panels.empty());
    EXPECT_EQ(shell.driver.alerts.back().messageText, QStringLiteral("Empty template saving is not allowed."));

    // Delete removes every chosen file without asking; the panels' folder is the same afterwards.
    shell.driver.alerts.clear();
    // One panel answer carries both files, the valid template and the unreadable one, so deletion
    // must not depend on the content.
    shell.driver.panelAnswers.push_back(QStringList{path, junk});
    Send(13013);
    ASSERT_EQ(shell.driver.panels.size(), 1u);
    EXPECT_EQ(shell.driver.panels[0].title, QStringLiteral("Delete Template Files"));
    EXPECT_EQ(shell.driver.panels[0].prompt, QStringLiteral("Delete"));
    EXPECT_TRUE(shell.driver.panels[0].allowsMultipleSelection);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(shell.driver.alerts.empty());
    EXPECT_EQ(NSUtilities::getWorkingDirectory(), working);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
}

TEST(AppUtilities, ToolItemsRunTheirWindows)
{
    apptest::LaunchedShell shell;
    const std::pair<NSInteger, const char*> tools[] = {{13080, "NSCompareFiles"},
                                                       {13090, "NSDicomFileHEXViewer"},
                                                       {13100, "NSFileHexEditor"},
                                                       {13110, "NSUIDGenerator"},
                                                       {13120, "NSTagDictionary"}};
    for (const auto& [tag, name] : tools)
    {
        QString shown;
        // Starts as true so that the check for the dictionary fails if the callback never ran.
        bool cancelShown = true;
        shell.driver.answerModal(
            [&](QWidget* w)
            {
                shown = w->objectName();
                auto* cancel = w->findChild<QAbstractButton*>(QStringLiteral("buttonCancel"));
                // isVisibleTo asks whether the button would show with its window, whether or not
                // the window is on screen. A missing button counts as not shown.
                cancelShown = cancel && cancel->isVisibleTo(w);
                w->close();
            });
        Send(tag);
        // The name stays empty when no window ran, so this also fails for an item that does
        // nothing.
        EXPECT_EQ(shown, QString::fromLatin1(name)) << tag;
        // The dictionary from this menu is for looking only.
        if (tag == 13120)
        {
            EXPECT_FALSE(cancelShown);
        }
    }
    EXPECT_EQ(shell.driver.unansweredModals, 0);
}

TEST(AppUtilities, DictionaryFilesAreMadeUnderTheUmaskAndKeepTheirEntries)
{
    apptest::LaunchedShell shell;
    // The umask belongs to the whole process. Set to 027, it takes write from the group and all
    // rights from others for files made from here on.
    const mode_t oldMask = umask(027);
    const QString folder = NSUtilities::getDictionaryFolder();

    // A new file: made under the umask, the editor opening on it.
    const QString fresh = folder + QStringLiteral("/Site.dic");
    shell.driver.panelAnswers.push_back(QStringList{fresh});
    long rows = -1;
    // Builds a callback that notes the row count and then presses the given button. The button
    // pointer is captured by value because this parameter is gone when the window runs; the row
    // count is shared by reference. Without a table the count keeps its former value.
    auto countAndPress = [&rows](const char* button)
    {
        return [&rows, button](QWidget* w)
        {
            if (auto* table = w->findChild<NSTableView*>(QStringLiteral("tableView"))) rows = long(table->numberOfRows());
            Press(w, button);
        };
    };
    shell.driver.answerModal(countAndPress("buttonOK"));
    Send(13121);
    ASSERT_EQ(shell.driver.panels.size(), 1u);
    EXPECT_EQ(shell.driver.panels[0].nameField, QStringLiteral("Dictionary.dic"));
    EXPECT_EQ(shell.driver.panels[0].allowedFileTypes, (QStringList{QStringLiteral("dic"), QStringLiteral("txt")}));
    // The count was -1, so 0 means that the editor's table was found and had no entries.
    EXPECT_EQ(rows, 0);
    struct stat st{};
    ASSERT_EQ(stat(fresh.toLocal8Bit().constData(), &st), 0);
    // A file asked for with 0666 under the mask 027 gets 0666 & ~027 = 0640.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Over an existing file: nothing emptied, the editor shows its entry and OK writes it back.
    const QString existing = folder + QStringLiteral("/Old.txt");
    // One entry ending in CR LF: the row count must become 1, and the byte comparison after OK
    // also covers the line ending.
    Overwrite(existing, QByteArray("9 10 LO Private Creator\r\n"));
    shell.driver.panelAnswers.push_back(QStringList{existing});
    shell.driver.answerModal(countAndPress("buttonOK"));
    Send(13121);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(Bytes(existing), QByteArray("9 10 LO Private Creator\r\n"));
    ASSERT_EQ(stat(existing.toLocal8Bit().constData(), &st), 0);
    // Just the write bit for others is tested, as this file was made by the test and not by the
    // command.
    EXPECT_EQ(st.st_mode & 0002, 0u);

    // A name that cannot be made (its folder is a file) is reported by name.
    shell.driver.alerts.clear();
    // Old.txt is a regular file, so a path below it fails whatever the user's rights are; a folder
    // without write permission would not stop root.
    shell.driver.panelAnswers.push_back(QStringList{existing + QStringLiteral("/Inner.dic")});
    Send(13121);
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    // The alert names the last part of the path, Inner.dic, and not the whole path.
    EXPECT_EQ(shell.driver.alerts[0].messageText, QStringLiteral("Inner.dic\nThe file could not be created."));

    // Edit opens the chosen file; the panels' folder is the same afterwards.
    const QString working = NSUtilities::getWorkingDirectory();
    shell.driver.panels.clear();
    shell.driver.panelAnswers.push_back(QStringList{existing});
    // The count is still 1 from the step before; without the reset the check below would pass even
    // if no editor opened.
    rows = -1;
    shell.driver.answerModal(countAndPress("buttonCancel"));
    Send(13122);
    ASSERT_EQ(shell.driver.panels.size(), 1u);
    EXPECT_EQ(shell.driver.panels[0].title, QStringLiteral("Select Dictionary"));
    EXPECT_EQ(shell.driver.panels[0].prompt, QStringLiteral("Select"));
    EXPECT_EQ(rows, 1);
    // The panel chose a file in the dictionary folder, yet the working directory must be the one
    // noted before the command.
    EXPECT_EQ(NSUtilities::getWorkingDirectory(), working);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    // The former mask is put back so that tests run later in this process create files as usual.
    umask(oldMask);
}
