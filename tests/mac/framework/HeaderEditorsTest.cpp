// The header, file and series editors: what OK merges into the caller's header, delete, copy and paste
// through the shared clipboard, templates, and elements that may not change behind the pixel data; the
// file editor's saves read back with dcmdump and pydicom (pixel data unchanged) and its recent files;
// the series editor over a dcmmkdir DICOMDIR, with a file it cannot write listed and left intact.
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "HeaderDump.h"
#include "MacTestSupport.h"
#include "NSApplication.h"
#include "NSDicomFileEditor.h"
#include "NSDicomHeaderEditor.h"
#include "NSDicomMultiFileEditor.h"
#include "NSHexRecentFiles.h"
#include "NSMacTestDriver.h"
#include "NSOutlineView.h"
#include "NSTableView.h"
#include "NSTextField.h"
#include "NSUtilities.h"
#include "WrittenObjectsCheck.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QMouseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <unistd.h>

namespace
{
CStringA Local(const QString& path)
{
    return CStringA(QFile::encodeName(path).constData());
}

// pydicom's reading of one element (by keyword) of a file, "-" when absent.
std::string Py(const QString& path, const char* keyword)
{
    return RunPython(std::string("import sys, pydicom\nds = pydicom.dcmread(sys.argv[1])\nprint(ds.get('") +
                         keyword + "', '-'))",
                     path);
}

std::string PixelHash(const QString& path)
{
    return RunPython("import sys, hashlib, pydicom\nprint(hashlib.sha1(pydicom.dcmread(sys.argv[1]).PixelData)"
                     ".hexdigest())",
                     path);
}

// pydicom's reading of several files in one run: per file, its Patient's Name, Accession Number ("-"
// when absent), SOP Instance UID, Instance Number and the SHA-1 of its pixel data, joined by "|".
std::vector<std::string> Summaries(const QStringList& paths)
{
    const std::string out = RunPython(
        "import sys, hashlib, pydicom\n"
        "for p in sys.argv[1].split('\\n'):\n"
        "    ds = pydicom.dcmread(p)\n"
        "    print('|'.join([str(ds.get(k, '-')) for k in ('PatientName', 'AccessionNumber', 'SOPInstanceUID',"
        " 'InstanceNumber')] + [hashlib.sha1(ds.PixelData).hexdigest()]))",
        paths.join(QLatin1Char('\n')));
    std::vector<std::string> lines;
    for (const QString& line : QString::fromStdString(out).split(QLatin1Char('\n')))
        lines.push_back(line.toStdString());
    return lines;
}

// The summary with the name and accession number replaced.
std::string WithNames(const std::string& summary, const char* name, const char* accession)
{
    QStringList fields = QString::fromStdString(summary).split(QLatin1Char('|'));
    if (fields.size() == 5)
    {
        fields[0] = QString::fromLatin1(name);
        fields[1] = QString::fromLatin1(accession);
    }
    return fields.join(QLatin1Char('|')).toStdString();
}

// Rows of the editor's table, as "gggg,eeee".
QStringList Rows(NSHeaderEditorWindow& editor)
{
    QStringList rows;
    NSTableView* table = editor.tableView();
    for (NSInteger r = 0; r < table->numberOfRows(); ++r)
        rows << table->textAtColumn_row(0, r).mid(2) + QLatin1Char(',') + table->textAtColumn_row(1, r).mid(2);
    return rows;
}

NSInteger RowOf(NSHeaderEditorWindow& editor, unsigned short g, unsigned short e)
{
    return Rows(editor).indexOf(QString::asprintf("%04X,%04X", g, e));
}

void Select(NSHeaderEditorWindow& editor, std::initializer_list<std::pair<unsigned short, unsigned short>> tags)
{
    NSIndexSet rows;
    for (const auto& [g, e] : tags)
    {
        const NSInteger row = RowOf(editor, g, e);
        ASSERT_GE(row, 0) << g << "," << e;
        rows.addIndex(NSUInteger(row));
    }
    editor.tableView()->selectRowIndexes_byExtendingSelection(rows, false);
}

bool Enabled(NSWindowController& panel, const char* button)
{
    auto* b = panel.outlet<QPushButton>(button);
    return b && b->isEnabled();
}

void Click(NSWindowController& panel, const char* button)
{
    NSMacTestDriver::click(panel.outlet<QPushButton>(button));
}

void ClearClipboard()
{
    for (CDicomTag* tag : CDicomTag::g_vpTagCopy)
        delete tag;
    CDicomTag::g_vpTagCopy.clear();
}

CDicomTag* Text(unsigned short g, unsigned short e, const char* vr, const char* value)
{
    return new CDicomTag(g, e, CStringA(vr), CStringA(value), CStringA());
}

// What a user does in an editor to give the file it opens a new patient name: the name pasted from the
// tag clipboard, saved, and OK.
void PasteNameSaveAndClose(NSWindowController& editor)
{
    CDicomTag::g_vpTagCopy.push_back(Text(0x0010, 0x0010, "PN", "Roe^Rick"));
    Click(editor, "buttonSelectFile");
    Click(editor, "buttonPasteTag");
    Click(editor, "buttonSave");
    NSApp->sendPendingEvents();
    Click(editor, "buttonOK");
}

// A small header as an application hands it to the editor (no pixel data).
void Fill(CDicomFile& h)
{
    for (CDicomTag* tag : {Text(0x0008, 0x0060, "CS", "CT"), Text(0x0008, 0x0070, "LO", "Maker"),
                           Text(0x0010, 0x0010, "PN", "Doe^Jane"), Text(0x0010, 0x0020, "LO", "P1"),
                           Text(0x0010, 0x0030, "DA", "19700101"), Text(0x0010, 0x0040, "CS", "F"),
                           Text(0x0028, 0x0008, "IS", "1")})
    {
        h.AddTag(tag);
        delete tag;
    }
}

// Names an element in the insertion panel and presses OK.
void InsertPanel(QWidget* w, const char* group, const char* element, const char* vr)
{
    for (auto [name, text] : {std::pair{"textFieldGroup", group}, {"textFieldElement", element}, {"textFieldVR", vr}})
    {
        auto* field = w->findChild<NSTextField*>(QString::fromLatin1(name));
        ASSERT_NE(field, nullptr) << name;
        // The VR field is locked while the dictionary names the element.
        if (field->isEnabled() && !field->isReadOnly()) field->typeStringValue(QString::fromLatin1(text));
    }
    w->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
}

void DoubleClickRow(NSHeaderEditorWindow& editor, NSInteger row)
{
    NSTableView* table = editor.tableView();
    const QPoint at = table->frameOfCellAtColumn_row(2, row).center();
    QMouseEvent click(QEvent::MouseButtonDblClick, at, table->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &click);
}

struct ClipboardScope
{
    ClipboardScope() { ClearClipboard(); }
    ~ClipboardScope() { ClearClipboard(); }
};
} // namespace

TEST(NSDicomHeaderEditorTest, OkAnswersAndMergesDeletionsIntoTheCallersHeader)
{
    MacHomeScope home;
    ClipboardScope clip;
    NSMacTestDriver driver;
    // OK without a change: the answer follows bCheckIfChanged and viewer mode, the header is untouched.
    struct Case
    {
        bool check, viewer;
        NSModalResponse answer;
    };
    for (const Case& c : {Case{false, false, 1}, Case{true, false, 0}, Case{true, true, 1}})
    {
        CDicomFile caller;
        Fill(caller);
        const unsigned long count = caller.GetTagCount();
        NSDicomHeaderEditor editor;
        editor.setDicomFile(&caller);
        editor.bCheckIfChanged = c.check;
        editor.setUseAsViewer(c.viewer);
        driver.answerModal([&](QWidget*) { Click(editor, "buttonOK"); });
        EXPECT_EQ(editor.runModal(), c.answer) << c.check << c.viewer;
        EXPECT_EQ(caller.GetTagCount(), count);
    }

    // Two adjacent elements deleted, then a selection whose second row may not be deleted: only its
    // first row goes. OK removes all three from the caller's header; Cancel would have kept them.
    CDicomFile caller;
    Fill(caller);
    NSDicomHeaderEditor editor;
    editor.setDicomFile(&caller);
    bool deleteForGroupLength = true;
    driver.answerModal(
        [&](QWidget*)
        {
            Select(editor, {{0x0010, 0x0020}, {0x0010, 0x0030}});
            Click(editor, "buttonDeleteTag");
            Select(editor, {{0x0008, 0x0070}, {0x0010, 0x0000}, {0x0010, 0x0040}});
            Click(editor, "buttonDeleteTag");
            // "NO" keeps the selected element.
            Select(editor, {{0x0010, 0x0010}});
            driver.alertAnswers.push_back(NSAlertSecondButtonReturn);
            Click(editor, "buttonDeleteTag");
            Select(editor, {{0x0010, 0x0000}});
            deleteForGroupLength = Enabled(editor, "buttonDeleteTag");
            Click(editor, "buttonOK");
        });
    EXPECT_EQ(editor.runModal(), 1);
    EXPECT_FALSE(deleteForGroupLength);
    ASSERT_EQ(driver.alerts.size(), 3u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Are you sure?"));
    EXPECT_EQ(driver.alerts[0].buttons, (QStringList{QStringLiteral("YES"), QStringLiteral("NO")}));
    for (auto [g, e, kept] : {std::tuple{0x0010, 0x0020, false}, {0x0010, 0x0030, false}, {0x0008, 0x0070, false},
                              {0x0010, 0x0040, true}, {0x0010, 0x0010, true}, {0x0008, 0x0060, true}})
        EXPECT_EQ(caller.GetTag((unsigned short)g, (unsigned short)e) != nullptr, kept) << g << "," << e;
}

TEST(NSDicomHeaderEditorTest, CopyStopsAtAProtectedRowAndPasteOverwritesWithoutDoubling)
{
    MacHomeScope home;
    ClipboardScope clip;
    NSMacTestDriver driver;
    CDicomFile first, second;
    Fill(first);
    Fill(second);
    CDicomTag* name = second.GetTag(0x0010, 0x0010);
    name->SetData(0, 8, (unsigned char*)strdup("Roe^Rick"));

    // A selection starting at a group length copies nothing and leaves Paste disabled.
    NSDicomHeaderEditor a;
    a.setDicomFile(&first);
    bool pasteAfterGroupLength = true;
    driver.answerModal(
        [&](QWidget*)
        {
            CDicomTag::g_vpTagCopy.push_back(Text(0x0008, 0x0080, "LO", "stale"));
            Select(a, {{0x0010, 0x0000}, {0x0010, 0x0010}});
            Click(a, "buttonCopyTag");
            pasteAfterGroupLength = Enabled(a, "buttonPasteTag");
            Select(a, {{0x0010, 0x0010}, {0x0010, 0x0020}});
            Click(a, "buttonCopyTag");
            Click(a, "buttonCancel");
        });
    EXPECT_EQ(a.runModal(), 0);
    EXPECT_FALSE(pasteAfterGroupLength);
    ASSERT_EQ(CDicomTag::g_vpTagCopy.size(), 2u);

    // Pasted twice into another editor: the values are taken once, the header is marked edited.
    NSDicomHeaderEditor b;
    b.setDicomFile(&second);
    b.bCheckIfChanged = true;
    QStringList rowsBefore, rowsAfter;
    driver.answerModal(
        [&](QWidget*)
        {
            rowsBefore = Rows(b);
            Click(b, "buttonPasteTag");
            Click(b, "buttonPasteTag");
            rowsAfter = Rows(b);
            Click(b, "buttonOK");
        });
    EXPECT_EQ(b.runModal(), 1);
    EXPECT_EQ(rowsAfter, rowsBefore);
    EXPECT_STREQ(second.GetTag(0x0010, 0x0010)->DataToCString(CStringA()).GetString(), "Doe^Jane");
    EXPECT_EQ(CDicomTag::g_vpTagCopy.size(), 2u);
}

TEST(NSDicomHeaderEditorTest, TemplatesAreReadPreviewedAndMergedWithoutTheProtectedElements)
{
    MacHomeScope home;
    ClipboardScope clip;
    NSMacTestDriver driver;
    QDir().mkpath(home.path() + QStringLiteral("/Documents"));
    const QString folder = NSUtilities::getTemplateFolder();
    const QString bad = folder + QStringLiteral("/bad.kdt");
    ASSERT_TRUE(WriteFileBytes(bad, "not a template"));
    // A template holding a new element, a changed one and the two that Edit may not change.
    CDicomFile model;
    for (CDicomTag* tag : {Text(0x0008, 0x0080, "LO", "Clinic"), Text(0x0010, 0x0010, "PN", "Roe^Rick"),
                           Text(0x0004, 0x1200, "UL", "0"), Text(0x0028, 0x0008, "IS", "9")})
    {
        model.AddTag(tag);
        delete tag;
    }
    const QString good = folder + QStringLiteral("/good.kdt");
    ASSERT_TRUE(model.WriteTemplate(Local(good), true));

    CDicomFile caller;
    Fill(caller);
    NSDicomHeaderEditor editor;
    editor.setDicomFile(&caller);
    driver.panelAnswers = {QStringList{bad}, QStringList{good}, QStringList{good}};
    driver.answerModal(
        [&](QWidget*)
        {
            Click(editor, "buttonInsertTemplate"); // not a template
            Click(editor, "buttonInsertTemplate"); // previewed, then cancelled
            Click(editor, "buttonInsertTemplate"); // previewed and taken
            Click(editor, "buttonOK");
        });
    driver.answerModal([&](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click(); });
    driver.answerModal([&](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click(); });
    EXPECT_EQ(editor.runModal(), 1);
    ASSERT_EQ(driver.panels.size(), 3u);
    EXPECT_EQ(driver.panels[0].allowedFileTypes, QStringList{QStringLiteral("kdt")});
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("The file is not a valid template."));
    EXPECT_TRUE(driver.alerts[1].messageText.startsWith(QStringLiteral("2 element(s) were left out")))
        << driver.alerts[1].messageText.toStdString();
    EXPECT_EQ(driver.unansweredModals, 0);
    EXPECT_STREQ(caller.GetTag(0x0008, 0x0080)->DataToCString(CStringA()).GetString(), "Clinic");
    EXPECT_STREQ(caller.GetTag(0x0010, 0x0010)->DataToCString(CStringA()).GetString(), "Roe^Rick");
    EXPECT_EQ(caller.GetTag(0x0004, 0x1200), nullptr);
    EXPECT_STREQ(caller.GetTag(0x0028, 0x0008)->DataToCString(CStringA()).GetString(), "1 ");
}

namespace
{
// One CT image with pixel data, as the file editor opens it.
struct OneFile
{
    QTemporaryDir dir;
    QString path;
    OneFile()
    {
        WriteFixtureFiles(dir.path(), {QStringLiteral("IM0001|Rows=8|Columns=8")});
        path = dir.filePath(QStringLiteral("IM0001"));
    }
};
} // namespace

TEST(NSDicomFileEditorTest, SavesEditsBesideTheFileThenWhereItLastWrote)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dcmdump")).isEmpty()) GTEST_SKIP() << "no dcmdump";
    MacHomeScope home;
    ClipboardScope clip;
    NSMacTestDriver driver;
    OneFile f;
    const QByteArray original = FileBytes(f.path);
    const std::string pixels = PixelHash(f.path);
    const QString copy = f.dir.filePath(QStringLiteral("copy of IM0001"));
    NSDicomFileEditor editor;
    bool pixelRowListed = false, saveBefore = true, saveAfterPaste = false, saveAfterSave = true;
    bool pixelDescriptionLocked = false;
    driver.panelAnswers = {QStringList{f.path}, QStringList{copy}, QStringList{copy}};
    driver.answerModal(
        [&](QWidget*)
        {
            CDicomTag::g_vpTagCopy.push_back(Text(0x0010, 0x0010, "PN", "Roe^Rick"));
            Click(editor, "buttonSelectFile");
            pixelRowListed = RowOf(editor, 0x7FE0, 0x0010) >= 0;
            saveBefore = Enabled(editor, "buttonSave");
            Click(editor, "buttonPasteTag");
            saveAfterPaste = Enabled(editor, "buttonSave");
            // Three adjacent elements deleted.
            Select(editor, {{0x0010, 0x0020}, {0x0010, 0x0030}, {0x0010, 0x0040}});
            Click(editor, "buttonDeleteTag");
            Select(editor, {{0x0028, 0x0004}});
            pixelDescriptionLocked = !Enabled(editor, "buttonDeleteTag") && !Enabled(editor, "buttonEditTag");
            // Insert on the transfer syntax is refused as Edit is.
            Click(editor, "buttonInsertTag");
            Click(editor, "buttonSave");
            NSApp->sendPendingEvents(); // the saved message shows and goes
            saveAfterSave = Enabled(editor, "buttonSave");
            // Saved once: the next save proposes the copy just written, not the file that was read.
            Click(editor, "buttonPasteTag");
            Click(editor, "buttonOK"); // asks; YES saves and stays open
            NSApp->sendPendingEvents();
            Click(editor, "buttonOK"); // nothing left to save: closes
        });
    driver.answerModal([&](QWidget* w) { InsertPanel(w, "0002", "0010", "UI"); });
    EXPECT_EQ(editor.runModal(), 1);
    EXPECT_TRUE(pixelRowListed);
    EXPECT_FALSE(saveBefore);
    EXPECT_TRUE(saveAfterPaste);
    EXPECT_TRUE(pixelDescriptionLocked);
    EXPECT_FALSE(saveAfterSave);
    ASSERT_EQ(driver.panels.size(), 3u);
    EXPECT_EQ(driver.panels[1].nameField, QStringLiteral("copy of IM0001"));
    EXPECT_EQ(driver.panels[1].allowedFileTypes, QStringList{QStringLiteral("dcm")});
    EXPECT_EQ(driver.panels[2].nameField, QStringLiteral("copy of IM0001"));
    ASSERT_EQ(driver.alerts.size(), 3u);
    EXPECT_EQ(driver.alerts[1].messageText, QStringLiteral("The element (0002,0010) cannot be changed in this editor."));
    EXPECT_EQ(driver.alerts[2].messageText, QStringLiteral("Do you wish to save the modified file?"));
    EXPECT_EQ(driver.unansweredModals, 0);

    EXPECT_EQ(FileBytes(f.path), original);
    EXPECT_EQ(Py(copy, "PatientName"), "Roe^Rick");
    EXPECT_EQ(PixelHash(copy), pixels);
    std::vector<unsigned> groups10;
    for (const DumpLine& d : DcmdumpTopLevel(copy))
        if (d.group == 0x0010) groups10.push_back(d.element);
    EXPECT_EQ(groups10, (std::vector<unsigned>{0x0010}));
    EXPECT_EQ(NSHexRecentFiles::load(NSDicomFileEditor::recentFilesKey()), QStringList{f.path});
}

TEST(NSDicomFileEditorTest, RecentFilesKeepEachPathOnceAndAnUnreadableFileEmptiesTheEditor)
{
    MacHomeScope home;
    ClipboardScope clip;
    NSMacTestDriver driver;
    OneFile f;
    const QString text = f.dir.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(WriteFileBytes(text, "plain text, not DICOM"));
    NSDicomFileEditor editor;
    int rowsAfterFailure = -1;
    bool pasteWithoutFile = true;
    driver.panelAnswers = {QStringList{f.path}, QStringList{f.path}, QStringList{text}};
    driver.answerModal(
        [&](QWidget*)
        {
            CDicomTag::g_vpTagCopy.push_back(Text(0x0010, 0x0010, "PN", "Roe^Rick"));
            pasteWithoutFile = Enabled(editor, "buttonPasteTag");
            Click(editor, "buttonSelectFile");
            Click(editor, "buttonSelectFile");
            Click(editor, "buttonSelectFile");
            rowsAfterFailure = int(editor.tableView()->numberOfRows());
            editor.close();
        });
    EXPECT_EQ(editor.runModal(), 0);
    EXPECT_FALSE(pasteWithoutFile);
    EXPECT_EQ(rowsAfterFailure, 0);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("The file could not be read!"));
    EXPECT_EQ(NSHexRecentFiles::load(NSDicomFileEditor::recentFilesKey()), QStringList{f.path});
}

namespace
{
// A series of three files in SUB/SER1 and a fourth in LOCKED, indexed by dcmmkdir.
struct SeriesSet
{
    QTemporaryDir dir;
    QStringList files;
    bool made = false;
    SeriesSet()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dcmmkdir")).isEmpty()) return;
        const QStringList names = {QStringLiteral("SUB/SER1/IM1"), QStringLiteral("SUB/SER1/IM2"),
                                   QStringLiteral("SUB/SER1/IM3"), QStringLiteral("LOCKED/IM4")};
        QStringList specs;
        for (int i = 0; i < names.size(); ++i)
            specs << names[i] + QStringLiteral("|Instance=%1|Rows=8|Columns=8").arg(i + 1);
        WriteFixtureFiles(dir.path(), specs);
        for (const QString& name : names)
            files << dir.filePath(name);
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral("dcmmkdir"), QStringList{QStringLiteral("-q"), QStringLiteral("+D"),
                                                        QStringLiteral("DICOMDIR")} + names);
        p.waitForFinished(60000);
        made = p.exitCode() == 0 && QFile::exists(dicomdir());
    }
    QString dicomdir() const { return dir.filePath(QStringLiteral("DICOMDIR")); }
};

// Makes a folder refuse new files for as long as it lives: by its mode, or for root (who passes modes)
// by the immutable attribute.
struct LockedFolder
{
    QString path;
    bool locked = false, immutable = false;
    explicit LockedFolder(const QString& folder) : path(folder)
    {
        if (geteuid() != 0)
            locked = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        else
            locked = immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    }
    ~LockedFolder()
    {
        if (immutable) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
        else QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

// Picks the first series of the first study in the series chooser.
void ChooseFirstSeries(QWidget* w)
{
    auto* table = w->findChild<NSTableView*>(QStringLiteral("tableView"));
    ASSERT_NE(table, nullptr);
    table->selectRowIndexes_byExtendingSelection(NSIndexSet{0}, false);
    w->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
}
} // namespace

TEST(NSDicomMultiFileEditorTest, SavesTheCommonHeaderIntoEveryFileAndListsTheOneItCannotWrite)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dcmdump")).isEmpty()) GTEST_SKIP() << "no dcmdump";
    MacHomeScope home;
    ClipboardScope clip;
    SeriesSet set;
    ASSERT_TRUE(set.made);
    const std::vector<std::string> before = Summaries(set.files.mid(0, 3));
    ASSERT_EQ(before.size(), 3u);
    const QByteArray lockedBefore = FileBytes(set.files[3]);
    LockedFolder lock(set.dir.filePath(QStringLiteral("LOCKED")));
    if (!lock.locked) GTEST_SKIP() << "no folder can be made unwritable here";

    NSDicomMultiFileEditor editor;
    NSMacTestDriver driver;
    QStringList rows;
    bool saveAfterPaste = false, saveAfterFailedSave = false;
    QString field;
    driver.panelAnswers = {QStringList{set.dicomdir()}};
    driver.answerModal(
        [&](QWidget*)
        {
            CDicomTag::g_vpTagCopy.push_back(Text(0x0010, 0x0010, "PN", "Roe^Rick"));
            Click(editor, "buttonSelectFile");
            field = editor.outlet<NSTextField>("textFieldFile")->stringValue();
            rows = Rows(editor);
            Click(editor, "buttonPasteTag");
            saveAfterPaste = Enabled(editor, "buttonSave");
            Select(editor, {{0x0008, 0x0050}});
            Click(editor, "buttonDeleteTag");
            Click(editor, "buttonSave");
            NSApp->sendPendingEvents();
            saveAfterFailedSave = Enabled(editor, "buttonSave");
            driver.alertAnswers.push_back(NSAlertSecondButtonReturn); // do not save again
            Click(editor, "buttonOK");
        });
    driver.answerModal(ChooseFirstSeries);
    EXPECT_EQ(editor.runModal(), 1);
    EXPECT_EQ(driver.unansweredModals, 0);
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_EQ(driver.panels[0].title, QStringLiteral("Select DICOMDIR File"));
    EXPECT_EQ(driver.panels[0].nameField, QStringLiteral("DICOMDIR"));
    EXPECT_EQ(field, set.dicomdir());
    // Shared values are listed, per-file ones are not; the pixel data is not listed at all.
    EXPECT_TRUE(rows.contains(QStringLiteral("0010,0010")));
    EXPECT_TRUE(rows.contains(QStringLiteral("0008,0050")));
    for (const char* differing : {"0008,0018", "0020,0013", "0002,0003", "7FE0,0010"})
        EXPECT_FALSE(rows.contains(QString::fromLatin1(differing))) << differing;
    EXPECT_TRUE(saveAfterPaste);
    EXPECT_TRUE(saveAfterFailedSave);

    ASSERT_EQ(driver.alerts.size(), 3u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Are you sure?"));
    EXPECT_TRUE(driver.alerts[1].messageText.startsWith(QStringLiteral("The series was not saved completely")));
    EXPECT_TRUE(driver.alerts[1].messageText.contains(set.files[3])) << driver.alerts[1].messageText.toStdString();
    EXPECT_FALSE(driver.alerts[1].messageText.contains(set.files[0]));
    EXPECT_EQ(driver.alerts[2].messageText, QStringLiteral("Do you wish to save the modified series?"));
    // The new name, no accession number, the file's own UID, instance number and pixels.
    const std::vector<std::string> after = Summaries(set.files.mid(0, 3));
    ASSERT_EQ(after.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(after[i], WithNames(before[i], "Roe^Rick", "-"));
        EXPECT_FALSE(DcmdumpTopLevel(set.files[int(i)]).empty());
    }
    EXPECT_EQ(FileBytes(set.files[3]), lockedBefore);
}

// One element edited and saved in files other tools wrote, through the file editor (a copy beside) and
// the series editor (the files of a DICOMDIR in place): dciodvfy finds no error in an output its source
// lacks, and pydicom reads every other element and the pixel data as the source held them.
TEST(NSDicomMultiFileEditorTest, EditedCorpusFilesKeepEverythingElseAndAddNoVerifierError)
{
    const QString corpus = QString::fromStdString(
        RunPython("import os, pydicom.data\nprint(os.path.dirname(pydicom.data.get_testdata_file('CT_small.dcm')))\n",
                  QString()));
    if (corpus.isEmpty() || !QFile::exists(corpus + QStringLiteral("/CT_small.dcm")) ||
        !writtenobjects::HaveVerifier() || QStandardPaths::findExecutable(QStringLiteral("dcmmkdir")).isEmpty())
        GTEST_SKIP() << "no corpus, dciodvfy or dcmmkdir here";
    MacHomeScope home;
    ClipboardScope clip;
    QTemporaryDir out;
    std::string manifest;
    for (const char* name : {"CT_small.dcm", "MR_small.dcm", "SC_rgb_rle.dcm", "JPEG-lossy.dcm", "ExplVR_BigEnd.dcm"})
    {
        SCOPED_TRACE(name);
        const QString source = corpus + QLatin1Char('/') + QLatin1String(name);
        {
            NSMacTestDriver driver;
            NSDicomFileEditor editor;
            const QString copy = out.filePath(QStringLiteral("copy of ") + QLatin1String(name));
            driver.panelAnswers = {QStringList{source}, QStringList{copy}};
            driver.answerModal([&](QWidget*) { PasteNameSaveAndClose(editor); });
            EXPECT_EQ(editor.runModal(), 1);
            EXPECT_EQ(driver.unansweredModals, 0);
            ASSERT_TRUE(QFile::exists(copy));
            manifest += writtenobjects::Line(source.toStdString(), "file editor", copy.toStdString(), "PatientName");
            ClearClipboard();
        }
        {
            // The series editor writes the files of a DICOMDIR in place: a copy of the source in a folder
            // of its own, indexed by dcmmkdir whatever its syntax.
            const QString folder = out.filePath(QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0));
            ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/SUB")));
            const QString file = folder + QStringLiteral("/SUB/IM1");
            ASSERT_TRUE(QFile::copy(source, file));
            QProcess mkdir;
            mkdir.setWorkingDirectory(folder);
            mkdir.start(QStringLiteral("dcmmkdir"), {QStringLiteral("-q"), QStringLiteral("-Nxc"), QStringLiteral("+I"),
                                                     QStringLiteral("+D"), QStringLiteral("DICOMDIR"),
                                                     QStringLiteral("SUB/IM1")});
            mkdir.waitForFinished(60000);
            ASSERT_EQ(mkdir.exitCode(), 0) << mkdir.readAllStandardError().toStdString();
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            NSMacTestDriver driver;
            NSDicomMultiFileEditor editor;
            driver.panelAnswers = {QStringList{folder + QStringLiteral("/DICOMDIR")}};
            driver.answerModal([&](QWidget*) { PasteNameSaveAndClose(editor); });
            driver.answerModal(ChooseFirstSeries);
            EXPECT_EQ(editor.runModal(), 1);
            EXPECT_EQ(driver.unansweredModals, 0);
            EXPECT_EQ(Py(file, "PatientName"), "Roe^Rick");
            manifest += writtenobjects::Line(source.toStdString(), "series editor", file.toStdString(), "PatientName");
            ClearClipboard();
        }
    }
    writtenobjects::ExpectNoNewVerifierErrors(out.filePath(QStringLiteral("verify.txt")), manifest);
    writtenobjects::ExpectStoredValuesKept(out.filePath(QStringLiteral("values.txt")), manifest);
}

TEST(NSDicomMultiFileEditorTest, RefusesWhatIsNoDicomdirAndASeriesWithoutFiles)
{
    MacHomeScope home;
    SeriesSet set;
    ASSERT_TRUE(set.made);
    NSDicomMultiFileEditor editor;
    NSMacTestDriver driver;
    int rowsAfter = -1;
    driver.panelAnswers = {QStringList{set.files[0]}, QStringList{set.dicomdir()}};
    driver.answerModal(
        [&](QWidget*)
        {
            Click(editor, "buttonSelectFile"); // an image, not a DICOMDIR
            for (const QString& file : set.files)
                QFile::remove(file);
            Click(editor, "buttonSelectFile"); // every file gone
            rowsAfter = int(editor.tableView()->numberOfRows());
            Click(editor, "buttonOK");
        });
    driver.answerModal(ChooseFirstSeries);
    EXPECT_EQ(editor.runModal(), 1);
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Invalid DICOMDIR file."));
    EXPECT_EQ(driver.alerts[1].messageText, QStringLiteral("File(s) not found."));
    EXPECT_EQ(rowsAfter, 0);
}

TEST(NSDicomHeaderEditorTest, EditAndInsertOpenThePanelsTheElementAndTheControlKeyCallFor)
{
    MacHomeScope home;
    ClipboardScope clip;
    NSMacTestDriver driver;
    CDicomFile caller;
    Fill(caller);
    NSDicomHeaderEditor editor;
    editor.setDicomFile(&caller);
    QStringList opened;
    const auto cancel = [&](QWidget* w)
    {
        opened << w->objectName();
        w->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
    };
    QString sequenceSize;
    int modalsAfterGreyRow = -1;
    driver.answerModal(
        [&](QWidget*)
        {
            Select(editor, {{0x0008, 0x0060}});
            Click(editor, "buttonEditTag"); // the modality panel
            NSMacTestDriver::setModifierFlags(NSEventModifierFlagControl);
            Click(editor, "buttonEditTag"); // the plain CS panel, answered "MR"
            NSMacTestDriver::setModifierFlags(0);
            // A grey row: nothing opens, by the button or by a double click.
            Select(editor, {{0x0028, 0x0008}});
            editor.onButtonEditTag();
            DoubleClickRow(editor, RowOf(editor, 0x0028, 0x0008));
            Select(editor, {{0x0008, 0x0060}});
            DoubleClickRow(editor, RowOf(editor, 0x0008, 0x0060)); // an editable row opens its panel
            modalsAfterGreyRow = int(opened.size()) - 1;
            Click(editor, "buttonInsertTag"); // an existing element: its own panel
            Click(editor, "buttonInsertTag"); // an existing group length: nothing more
            Click(editor, "buttonInsertTag"); // a new sequence of undefined length
            const NSInteger row = RowOf(editor, 0x0040, 0x0275);
            if (row >= 0) sequenceSize = editor.tableView()->textAtColumn_row(4, row);
            Click(editor, "buttonOK");
        });
    driver.answerModal(cancel);
    driver.answerModal(
        [&](QWidget* w)
        {
            opened << w->objectName();
            w->findChild<NSTextField*>(QStringLiteral("textFieldValue"))->typeStringValue(QStringLiteral("MR"));
            w->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
        });
    driver.answerModal(cancel);
    driver.answerModal([&](QWidget* w) { InsertPanel(w, "0010", "0010", "PN"); });
    driver.answerModal(cancel);
    driver.answerModal([&](QWidget* w) { InsertPanel(w, "0010", "0000", "UL"); });
    driver.answerModal([&](QWidget* w) { InsertPanel(w, "0040", "0275", "SQ"); });
    driver.answerModal(
        [&](QWidget* w)
        {
            opened << w->objectName();
            w->findChild<QAbstractButton*>(QStringLiteral("radioUndefinedSize"))->click();
            w->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
        });
    driver.answerModal(
        [&](QWidget* w)
        {
            opened << w->objectName();
            w->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
        });
    EXPECT_EQ(editor.runModal(), 1);
    EXPECT_EQ(driver.unansweredModals, 0);
    EXPECT_EQ(modalsAfterGreyRow, 2);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("NSTagModality"), QStringLiteral("NSTagValue"),
                                   QStringLiteral("NSTagModality"),
                                   QStringLiteral("NSTagPN"), QStringLiteral("NSSQSizeType"),
                                   QStringLiteral("NSTagSQEditor")}));
    EXPECT_STREQ(caller.GetTag(0x0008, 0x0060)->DataToCString(CStringA()).GetString(), "MR");
    EXPECT_EQ(sequenceSize, QStringLiteral("0xFFFFFFFF"));
}
