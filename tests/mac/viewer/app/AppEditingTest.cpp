// The Edit menu's changes to open files: anonymising (the sample CT's scout follows it into its new
// study; two studies saved and read back by dcmdump, then undone), the series header editor reaching
// every file of the sample CT and its scout, with its review, and each item's first window.
#include "AppTestSupport.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "MCImage.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSChangeUIDs.h"
#include "NSCompareFiles.h"
#include "NSDicomHeaderEditor.h"
#include "NSMenu.h"
#include "NSUserOptions.h"
#include "ViewerTestSupport.h"
#include "files/FilesTestSupport.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <gtest/gtest.h>

namespace
{
// Looks in two steps: first the named submenu of Edit, then the tag inside it. An empty submenu
// name searches Edit's own items, and an unknown title or tag gives null. The main menu must
// already exist, so a shell has to be launched before the first call.
NSMenuItem* EditItem(const QString& submenu, NSInteger tag)
{
    NSMenuItem* edit = NSApp->mainMenu()->itemWithTitle(QStringLiteral("Edit"));
    NSMenu* menu = edit ? edit->submenu() : nullptr;
    if (menu && !submenu.isEmpty())
    {
        NSMenuItem* sub = menu->itemWithTitle(submenu);
        menu = sub ? sub->submenu() : nullptr;
    }
    return menu ? menu->itemWithTag(tag) : nullptr;
}

// The anonymizing switches of a test, set after launching (which loads the stored ones): every switch
// on but the attention window's, then restored.
struct AnonScope
{
    // Filled when the object is made and written back when it goes. The tests declare the scope
    // before the shell, so destruction in reverse order puts the switches back after the shell is
    // gone.
    std::array<unsigned char, kAnonOptionCount> saved{};
    AnonScope() { std::copy(std::begin(g_uAnonOptions), std::end(g_uAnonOptions), saved.begin()); }
    ~AnonScope() { std::copy(saved.begin(), saved.end(), std::begin(g_uAnonOptions)); }
    // Static and separate from the constructor because the two run at different times: the saved
    // copy is taken before the launch, while this must come after it, or the stored switches
    // loaded at launch would replace these.
    static void AllOn()
    {
        std::fill(std::begin(g_uAnonOptions), std::end(g_uAnonOptions), 1);
        g_uAnonOptions[39] = 0;
    }
};

using Launched = apptest::LaunchedShell;

// Gives "-" for a null file or an absent element, which keeps those apart from an element that is
// present but empty (""). The result is a copy, so a value read before an edit can be compared
// with one read after it.
std::string Text(CDicomFile* file, unsigned short group, unsigned short element)
{
    CDicomTag* tag = file ? file->GetTag(group, element) : nullptr;
    if (!tag) return "-";
    CStringA text = tag->GetAsciiString();
    // DICOM pads text to an even length, so surrounding blanks are taken off before values are
    // compared with literals.
    text.Trim();
    return text.GetString();
}

// The CT series with a scout, made active; null when the disc has none.
CDicomSeries* ActivateScoutedCT(AppDelegate& d)
{
    DICOMDocument* doc = d.getDocument();
    // Takes the first series in document order that links to a scout. The link alone decides; the
    // modality is not looked at.
    for (uint64_t i = 0; i < doc->getSeriesCount(); ++i)
        if (CDicomSeries* s = doc->getSeries(i)->getDICOMSeries(); s && s->GetScoutSeries())
        {
            doc->setActiveSeries(int32_t(i));
            // Follows setActiveSeries, so the window is told of the change when the new series is
            // already the active one.
            d.onSeriesChanged(true);
            return s;
        }
    return nullptr;
}

// The disc opened as the command line opens it, and its CT series with a scout made active.
CDicomSeries* OpenScoutedCT(AppDelegate& d, const QTemporaryDir& disc)
{
    // Takes the path of the DICOMDIR file itself, not of its folder, and has to run before the
    // search, which goes through the document's series. The caller keeps the disc alive, as a
    // QTemporaryDir deletes its folder when destroyed.
    d.openCommandLineDICOMDIRs({disc.filePath(QStringLiteral("DICOMDIR"))});
    return ActivateScoutedCT(d);
}

// dcmdump's value of one element of a file ("" when absent).
std::string Dump(const QString& path, const char* tag)
{
    QProcess p;
    // +P limits the dump to one element, printed as a line such as "(0010,0010) PN [Doe^Jane]".
    p.start(QStringLiteral("dcmdump"), {QStringLiteral("+P"), QString::fromLatin1(tag), path});
    // Waits at most 30 seconds. The result is not checked here: a dcmdump that cannot start leaves
    // no output, and the function then returns "".
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Cuts out what stands between the first brackets. In "(0010,0010) PN [Doe^Jane]" they are at
    // 15 and 24, so 24 - 15 - 1 = 8 characters are taken from 16 on. Output without brackets gives
    // "".
    const int open = out.indexOf(u'['), close = out.indexOf(u']', open + 1);
    return open < 0 || close < 0 ? std::string() : out.mid(open + 1, close - open - 1).toStdString();
}
} // namespace

// The scout is reached through the CT's link and is never made active itself, so one menu action
// on the CT has to change both.
TEST(AppEditing, AnonymisingTheSampleCTGivesItsScoutTheNewStudyAndASeriesUIDOfItsOwn)
{
    AnonScope anon;
    auto disc = MakeSampleDisc();
    Launched shell;
    AnonScope::AllOn();
    g_uAnonOptions[36] = 0;
    AppDelegate& d = shell.delegate;
    CDicomSeries* ct = OpenScoutedCT(d, *disc);
    ASSERT_TRUE(ct);
    CDicomSeries* scout = ct->GetScoutSeries();
    // The old UIDs are copied out first because the action changes these same open files.
    const std::string study = Text(ct->GetDicomFile(0), 0x0020, 0x000D);
    const std::string ctSeries = Text(ct->GetDicomFile(0), 0x0020, 0x000E);
    const std::string scoutSeries = Text(scout->GetDicomFile(0), 0x0020, 0x000E);
    // Both must start in one study; otherwise finding them in one study afterwards would not show
    // that the scout followed the CT.
    ASSERT_EQ(Text(scout->GetDicomFile(0), 0x0020, 0x000D), study);

    ASSERT_TRUE(EditItem(QStringLiteral("Anonymize"), 2140));
    EXPECT_TRUE(EditItem(QStringLiteral("Anonymize"), 2140)->sendAction());
    const std::string newStudy = Text(ct->GetDicomFile(0), 0x0020, 0x000D);
    EXPECT_NE(newStudy, study);
    // The last file stands in for the rest of the series, to show that the change went beyond the
    // first file.
    EXPECT_EQ(Text(ct->GetDicomFile(ct->GetDicomFileCount() - 1), 0x0020, 0x000D), newStudy);
    EXPECT_EQ(Text(scout->GetDicomFile(0), 0x0020, 0x000D), newStudy);
    // Old and new Series UIDs of CT and scout go into one set. Four distinct entries mean that
    // both got a new UID and that they do not share it; a single reuse would leave three.
    const std::set<std::string> series{ctSeries, scoutSeries, Text(ct->GetDicomFile(0), 0x0020, 0x000E),
                                       Text(scout->GetDicomFile(0), 0x0020, 0x000E)};
    EXPECT_EQ(series.size(), 4u);
    EXPECT_EQ(Text(scout->GetDicomFile(0), 0x0010, 0x0010), Text(ct->GetDicomFile(0), 0x0010, 0x0010));
    EXPECT_EQ(shell.driver.unansweredModals, 0);
}

TEST(AppEditing, AllSeriesOfTwoStudiesAnonymisedAndSavedCarryTheirNewIdentityAndUndoRestoresThem)
{
    AnonScope anon;
    Launched shell;
    AnonScope::AllOn();
    AppDelegate& d = shell.delegate;
    DICOMDocument* doc = d.getDocument();
    // Jane's study in two series, then Rick's.
    QTemporaryDir src;
    // Jane's second series is added after Rick's on purpose: its study must get the same new UID
    // and name as her first series, although another patient lies between them.
    const struct
    {
        QStringList files, options;
    } opened[] = {
        {{"a1.dcm", "a2.dcm"},
         {"name=Doe^Jane", "id=7", "stdate=20200101", "study=1.2.3.100", "series=1.2.3.100.1"}},
        {{"b.dcm"}, {"name=Roe^Rick", "id=8", "stdate=20190101", "study=1.2.3.200", "series=1.2.3.200.1"}},
        {{"a3.dcm"}, {"name=Doe^Jane", "id=7", "stdate=20200101", "study=1.2.3.100", "series=1.2.3.100.2"}},
    };
    QStringList all;
    for (const auto& o : opened)
    {
        QStringList paths;
        for (const QString& name : o.files)
        {
            paths << src.filePath(name);
            WriteImage(paths.back(), o.options);
        }
        all += paths;
        // release() takes the series out of the smart pointer, which would otherwise delete it at
        // the end of the statement.
        doc->addSeries(new DICOMSeries(ReadSeries(paths).release()));
    }
    doc->setActiveSeries(0);
    ASSERT_TRUE(EditItem(QStringLiteral("Anonymize"), 2133));
    EXPECT_TRUE(EditItem(QStringLiteral("Anonymize"), 2133)->sendAction());
    // Queued before the save because the question comes up while perform() is still running. The
    // queue being empty afterwards shows that it was asked.
    shell.driver.alertAnswers.push_back(NSAlertFirstButtonReturn); // "ATTENTION": YES
    EXPECT_TRUE(shell.perform("onMenuSaveAllSeries:"));
    EXPECT_TRUE(shell.driver.alertAnswers.empty());

    // dcmdump on the saved files: one new Study UID per study, the first patient's automatic name.
    std::map<std::string, std::set<std::string>> study, name;
    for (const QString& path : all)
    {
        // The saved files keep their paths but not their identity, so the file name is what leads
        // back to the original study.
        const std::string source = path.endsWith(QStringLiteral("b.dcm")) ? "1.2.3.200" : "1.2.3.100";
        study[source].insert(Dump(path, "0020,000d"));
        name[source].insert(Dump(path, "0010,0010"));
    }
    // A set of size one means that all of Jane's three files, from two series, carry the same
    // Study UID.
    ASSERT_EQ(study["1.2.3.100"].size(), 1u);
    ASSERT_EQ(study["1.2.3.200"].size(), 1u);
    // Also catches a dcmdump that gave nothing: both sets would then hold "" and compare equal.
    EXPECT_NE(*study["1.2.3.100"].begin(), *study["1.2.3.200"].begin());
    EXPECT_EQ(study["1.2.3.100"].count("1.2.3.100"), 0u);
    // Numbers go by patient, not by series: Jane keeps 000001 for series 0 and 2, and Rick gets
    // 000002 for series 1.
    EXPECT_EQ(name["1.2.3.100"], std::set<std::string>{"ANONYMOUS^000001"});
    EXPECT_EQ(name["1.2.3.200"], std::set<std::string>{"ANONYMOUS^000002"});

    // Undo, series by series, gives the open files their identity back.
    for (uint64_t i = 0; i < doc->getSeriesCount(); ++i)
    {
        // The document's undo works on the active series, so each one is activated in turn and
        // undone once.
        doc->setActiveSeries(int32_t(i));
        ASSERT_TRUE(doc->canUndo()) << i;
        doc->undo();
    }
    // A second pass, after the last undo, so that an undo disturbing a series restored earlier
    // would show. Index 1 is Rick's, by the order of adding.
    for (uint64_t i = 0; i < doc->getSeriesCount(); ++i)
    {
        CDicomSeries* s = doc->getSeries(i)->getDICOMSeries();
        for (unsigned long f = 0; f < s->GetDicomFileCount(); ++f)
        {
            EXPECT_EQ(Text(s->GetDicomFile(f), 0x0020, 0x000D), i == 1 ? "1.2.3.200" : "1.2.3.100");
            EXPECT_EQ(Text(s->GetDicomFile(f), 0x0010, 0x0010), i == 1 ? "Roe^Rick" : "Doe^Jane");
        }
    }
    EXPECT_EQ(shell.driver.unansweredModals, 0);
}

TEST(AppEditing, TheSeriesEditorAddsAnElementToEveryFileAndTheScoutAndTheReviewListsIt)
{
    auto disc = MakeSampleDisc();
    Launched shell;
    AppDelegate& d = shell.delegate;
    CDicomSeries* ct = OpenScoutedCT(d, *disc);
    ASSERT_TRUE(ct);
    // The handler is queued before the menu item is sent, since the modal window opens and closes
    // inside sendAction().
    shell.driver.answerModal(
        [](QWidget* w)
        {
            // The cast is unchecked at run time and relies on item 2110 opening the header editor,
            // which EachEditItemOpensItsFirstWindow verifies with dynamic_cast.
            auto* editor = static_cast<NSDicomHeaderEditor*>(NSWindowController::controllerOfWindow(w));
            ASSERT_TRUE(editor && editor->pFile);
            CDicomTag tag(0x0008, 0x1010, "QUIET-CT");
            editor->pFile->ValidateTag(&tag);
            editor->pFile->AddTag(&tag);
            // The element goes straight into pFile, past the editor's own controls, so the edited
            // mark is set by hand, and before OK is clicked.
            editor->isEdited = true;
            NSMacTestDriver::click(editor->outlet<QAbstractButton>("buttonOK"));
        });
    ASSERT_TRUE(EditItem(QStringLiteral("Edit All Files Of"), 2110));
    EXPECT_TRUE(EditItem(QStringLiteral("Edit All Files Of"), 2110)->sendAction());
    for (unsigned long f = 0; f < ct->GetDicomFileCount(); ++f)
        EXPECT_EQ(Text(ct->GetDicomFile(f), 0x0008, 0x1010), "QUIET-CT") << f;
    EXPECT_EQ(Text(ct->GetScoutSeries()->GetDicomFile(0), 0x0008, 0x1010), "QUIET-CT");

    bool listed = false;
    shell.driver.answerModal(
        [&listed](QWidget* w)
        {
            auto* review = static_cast<NSReviewModifications*>(NSWindowController::controllerOfWindow(w));
            ASSERT_TRUE(review);
            TableCompareFiles& table = review->tableCompareFiles();
            // The element was added by the edit, so the row must count as present on the second
            // side only, with the new text as its value there. The flag stays false if no row has
            // this tag.
            for (NSInteger row = 0; row < table.numberOfRowsInTableView(nullptr); ++row)
                if (NSCompareItem* item = table.getSelectedItem(row);
                    item && item->tag == QStringLiteral("0008, 1010"))
                    listed = item->result == int(TagMergeResult::SecondOnly) &&
                             item->secondValue.contains("QUIET-CT");
            // Ends the modal run, and so comes after the rows have been read.
            w->close();
        });
    EXPECT_TRUE(EditItem(QString(), 2120)->sendAction());
    EXPECT_TRUE(listed);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
}

namespace
{
// The pixel bytes of an image (empty without one).
std::vector<unsigned char> Bits(MCImage* image)
{
    if (!image || !image->GetImageBits()) return {};
    const unsigned char* bits = image->GetImageBits();
    // Whole bytes per pixel times the pixel count, without row padding: 512 x 512 at 16 bits gives
    // 512 * 512 * 2 = 524288. Widening to size_t first keeps the product from overflowing an int.
    const size_t bytes =
        size_t(image->GetWidth()) * image->GetHeight() * size_t(image->GetImageBitCount() / 8);
    return std::vector<unsigned char>(bits, bits + bytes);
}

// pydicom's account of what differs between two files: every element of the data set and the file
// meta information, by keyword or tag, values compared as read ("" when they are equal).
std::string PydicomDifferences(const QString& source, const QString& copy)
{
    // Both paths travel as one argument joined by '|', which therefore must not occur in them.
    // Sequences are walked item by item; when their lengths differ, only the sequence's own tag is
    // reported.
    return RunPython("import sys, pydicom\n"
                     "a, b = (pydicom.dcmread(p) for p in sys.argv[1].split('|'))\n"
                     "def walk(x, y, out):\n"
                     "    for t in sorted(set(x.keys()) | set(y.keys())):\n"
                     "        if t not in x or t not in y: out.append(str(t)); continue\n"
                     "        if x[t].VR == 'SQ':\n"
                     "            if len(x[t].value) != len(y[t].value): out.append(str(t)); continue\n"
                     "            for i, j in zip(x[t].value, y[t].value): walk(i, j, out)\n"
                     "        elif x[t].value != y[t].value or x[t].VR != y[t].VR: out.append(str(t))\n"
                     "out = []\n"
                     "walk(a.file_meta, b.file_meta, out)\n"
                     "walk(a, b, out)\n"
                     "print(' '.join(out))\n",
                     source + QLatin1Char('|') + copy);
}
} // namespace

TEST(AppEditing, AnImageOfADirectoryInvertedUndoneAndSavedAsIsItsSourceFile)
{
    auto disc = MakeSampleDisc();
    Launched shell;
    AppDelegate& d = shell.delegate;
    CDicomSeries* ct = OpenScoutedCT(d, *disc);
    ASSERT_TRUE(ct);
    CDicomFile* file = ct->GetDicomFile();
    ASSERT_TRUE(file);
    // Kept for the final comparison, which reads the source from the disc folder again.
    const QString source = QString::fromUtf8(file->GetPathFileName().GetString());
    // A file of a directory gets its header of record from the first edit, not at load.
    const unsigned long position = (unsigned long)ct->GetFrame()->GetDicomFileNumber();
    // The null before the edit and the header after it together pin down when it is made; a header
    // already present here would mean it came with loading.
    EXPECT_EQ(ct->GetHeaderAt(position), nullptr);

    const std::vector<unsigned char> before = Bits(ct->GetImage());
    ASSERT_FALSE(before.empty());
    d.onMenuImageInvertIntensity(nullptr);
    EXPECT_NE(Bits(ct->GetImage()), before);
    ASSERT_NE(ct->GetHeaderAt(position), nullptr);
    ASSERT_TRUE(d.getDocument()->canUndo());
    d.getDocument()->undo();
    EXPECT_EQ(Bits(ct->GetImage()), before);

    QTemporaryDir out;
    const QString saved = out.filePath(QStringLiteral("saved.dcm"));
    // The file panel's answer has to be waiting before Save As runs.
    shell.driver.panelAnswers.push_back(QStringList{saved});
    d.onMenuFileSaveCurrentFileAs(nullptr);
    ASSERT_TRUE(QFile::exists(saved));
    // An empty result covers the file meta information as well as pixels and data set, so neither
    // the edit, the undo nor the save may leave a trace.
    EXPECT_EQ(PydicomDifferences(source, saved), "");
    EXPECT_EQ(shell.driver.unansweredModals, 0);
}

TEST(AppEditing, EachEditItemOpensItsFirstWindow)
{
    AnonScope anon;
    auto disc = MakeSampleDisc();
    Launched shell;
    AnonScope::AllOn();
    // Clears slots 0 to 35, the attribute switches, after AllOn has set them. With none of them
    // on, the Anonymize items stop at their warning and change nothing.
    std::fill(std::begin(g_uAnonOptions), std::begin(g_uAnonOptions) + 36, 0);
    AppDelegate& d = shell.delegate;
    ASSERT_TRUE(OpenScoutedCT(d, *disc));
    enum Shows
    {
        Warning, // the anonymizing check: no attribute switch on
        Editor,  // the header editor, cancelled
        Review,  // the review window, closed
        Choice,  // the UID choice, cancelled
    };
    const struct
    {
        const char* submenu;
        NSInteger tag;
        Shows shows;
    } cases[] = {
        {"", 2100, Editor},
        {"Edit All Files Of", 2110, Editor},
        {"Edit All Files Of", 2111, Editor},
        {"Edit All Files Of", 2112, Editor},
        {"Anonymize", 2130, Warning},
        {"Anonymize", 2140, Warning},
        {"Anonymize", 2131, Warning},
        {"Anonymize", 2132, Warning},
        {"Anonymize", 2133, Warning},
        {"Change UIDs", 2150, Choice},
        {"Change UIDs", 2151, Choice},
        {"Change UIDs", 2152, Choice},
        {"Change UIDs", 2153, Choice},
        {"", 2120, Review},
    };
    for (const auto& c : cases)
    {
        const std::string what = std::string(c.submenu) + " " + std::to_string(c.tag);
        NSMenuItem* item = EditItem(QString::fromLatin1(c.submenu), c.tag);
        ASSERT_TRUE(item) << what;
        // Emptied for each case, so that the count of one below belongs to this item alone.
        shell.driver.alerts.clear();
        QString shown;
        // A warning arrives as an alert and not through answerModal; a handler queued for it would
        // be left over for the next case's window.
        if (c.shows != Warning)
            shell.driver.answerModal(
                [&shown](QWidget* w)
                {
                    NSWindowController* controller = NSWindowController::controllerOfWindow(w);
                    // dynamic_cast tells the windows apart by their real type. A null controller
                    // falls through to "other", and if no window opens the string stays empty, so
                    // both fail the comparison.
                    shown = dynamic_cast<NSDicomHeaderEditor*>(controller)     ? QStringLiteral("editor")
                            : dynamic_cast<NSReviewModifications*>(controller) ? QStringLiteral("review")
                            : dynamic_cast<NSChangeUIDs*>(controller)          ? QStringLiteral("choice")
                                                                               : QStringLiteral("other");
                    // The window must be ended one way or the other, or sendAction() would not
                    // return. Cancel is preferred where the controller has that outlet; closing
                    // serves the rest.
                    if (auto* cancel =
                            controller ? controller->outlet<QAbstractButton>("buttonCancel") : nullptr)
                        NSMacTestDriver::click(cancel);
                    else
                        w->close();
                });
        EXPECT_TRUE(item->sendAction()) << what;
        switch (c.shows)
        {
        case Warning:
            ASSERT_EQ(shell.driver.alerts.size(), 1u) << what;
            EXPECT_EQ(shell.driver.alerts[0].messageText,
                      "Nothing to do.\nPlease check the anonymizing options");
            break;
        case Editor:
            EXPECT_EQ(shown, "editor") << what;
            break;
        case Review:
            EXPECT_EQ(shown, "review") << what;
            break;
        case Choice:
            EXPECT_EQ(shown, "choice") << what;
            break;
        }
    }
    // This item is only looked up, not sent.
    EXPECT_TRUE(EditItem(QString(), 2160));
    EXPECT_EQ(shell.driver.unansweredModals, 0);
}
