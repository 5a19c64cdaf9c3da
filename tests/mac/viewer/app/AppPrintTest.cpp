// File > Print Series, Print Images and Print Series Header: the options window's choices decide which
// series and frames are printed, written as PDF and counted with poppler's pdfinfo and pdfimages.
#include "AppTestSupport.h"

#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSComboBox.h"
#include "NSMenu.h"
#include "NSPageLayout.h"
#include "NSPrintInfo.h"
#include "NSPrintOperation.h"
#include "files/FilesTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QJsonArray>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// A missing file gives 0 and a file in which pdfinfo finds no page count gives -1, so a test can
// tell "nothing was printed" from "something unreadable was written".
int Pages(const QString& pdf)
{
    if (!QFile::exists(pdf)) return 0;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(ToolOutput(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Counts the whole word "image" in the table that pdfimages -list prints, which has a row for each
// picture in the PDF. As in Pages, a job that was never written counts as 0.
int Images(const QString& pdf)
{
    if (!QFile::exists(pdf)) return 0;
    return int(ToolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                   .count(QRegularExpression(QStringLiteral("\\bimage\\b"))));
}

// Finds the button by its object name anywhere below the window. The fatal assertion returns from
// this helper alone, so after a missing button the caller carries on with its next step.
void Click(QWidget* w, const char* name)
{
    QAbstractButton* b = w->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

void Pick(QWidget* w, const char* combo, int index)
{
    NSComboBox* c = w->findChild<NSComboBox*>(QString::fromLatin1(combo));
    ASSERT_NE(c, nullptr) << combo;
    c->clickItemAtIndex(index);
}

// Launches the shell for one test and sends its print jobs to a PDF in a temporary folder. The
// shared print info is global to the process, so it is copied first and put back at the end;
// otherwise the saving path or a turned page would leak into the next test.
struct PrintShell
{
    // The copy is taken before the launch and before the saving path is set. The folder is
    // declared ahead of it and so already exists when pdf() is asked for its path.
    PrintShell() : saved(NSPrintInfo::sharedPrintInfo())
    {
        shell.launch();
        NSPrintInfo::sharedPrintInfo().setJobSavingPath(pdf());
    }
    // Runs before the members are destroyed, so the shared info is restored while the shell and
    // the folder are still there.
    ~PrintShell() { NSPrintInfo::setSharedPrintInfo(saved); }
    QString pdf() const { return dir.filePath(QStringLiteral("job.pdf")); }
    // Deletes the previous job first, so a PDF found afterwards was written by this very command.
    // Options windows open while the action runs, so their answers have to be registered with the
    // driver before this is called.
    void send(const char* action)
    {
        QFile::remove(pdf());
        shell.delegate.performAction(QString::fromLatin1(action), nullptr);
    }

    // Declaration order matters here: the members are built from top to bottom and destroyed in
    // reverse, so the folder is removed before the shell goes.
    apptest::Shell shell;
    QTemporaryDir dir;
    NSPrintInfo saved;
};
} // namespace

TEST(AppPrint, MenuItemsReachTheirCommands)
{
    PrintShell p;
    NSMenuItem* file = NSApp->mainMenu()->itemWithTitle(QStringLiteral("File"));
    ASSERT_NE(file, nullptr);
    const std::pair<NSInteger, const char*> items[] = {{1200, "Page Setup..."},
                                                       {1210, "Print Series..."},
                                                       {1220, "Print Series Header..."},
                                                       {1230, "Print Images..."}};
    for (const auto& [tag, title] : items)
    {
        NSMenuItem* item = file->submenu()->itemWithTag(tag);
        ASSERT_NE(item, nullptr) << tag;
        EXPECT_EQ(item->title(), QString::fromLatin1(title));
    }
    // Without an open series nothing is asked and nothing printed.
    p.send("onMenuFilePrintSeries:");
    p.send("onMenuFilePrintSeriesHeader:");
    // No answer was registered, so a window that opened would have been counted here.
    EXPECT_EQ(p.shell.driver.unansweredModals, 0);
    EXPECT_FALSE(QFile::exists(p.pdf()));
}

TEST(AppPrint, ScopesAndImageChoicesDecideWhatIsPrinted)
{
    PrintShell p;
    DICOMDocument* doc = p.shell.delegate.getDocument();
    const QString a = p.dir.filePath("A.dcm"), b = p.dir.filePath("B.dcm"), c = p.dir.filePath("C.dcm"),
                  d = p.dir.filePath("D.dcm");
    // A and B share the study; C is the same patient in another study; D another patient.
    WriteImage(a, {"name=Doe^Jane", "id=7", "stdate=20260101", "frames=6", "series=1.2.3.4.1"});
    WriteImage(b, {"name=Doe^Jane", "id=7", "stdate=20260101", "frames=2", "series=1.2.3.4.2"});
    WriteImage(c,
               {"name=Doe^Jane", "id=7", "stdate=20250505", "frames=3", "study=1.2.3.5", "series=1.2.3.5.1"});
    WriteImage(d, {"name=Roe^Rick", "id=8", "frames=4", "study=1.2.3.6", "series=1.2.3.6.1"});
    for (const QString& path : {a, b, c, d})
        doc->addSeries(new DICOMSeries(ReadSeries({path}).release()));
    // A becomes the active series, and every "current" scope below is taken from it. The study
    // then holds A and B, 6 + 2 = 8 frames, and the patient adds C for 8 + 3 = 11. D's 4 frames
    // must not show up in any count.
    doc->setActiveSeries(0);
    doc->getSeries()->setActiveFrame(2);

    const struct
    {
        const char* what;
        const char* scope;
        const char* images; // nullptr for the study and patient scopes
        // Left at 0 where the case has no range. For 3 to 5 both ends count, so 5 - 3 + 1 = 3
        // images are expected.
        int from, to;
        int printed;
    } cases[] = {
        {"study", "radioPrintCurrentStudy", nullptr, 0, 0, 8},
        {"patient", "radioPrintCurrentPatient", nullptr, 0, 0, 11},
        {"all images", "radioPrintCurrentSeries", "radioPrintAllImages", 0, 0, 6},
        {"current image", "radioPrintCurrentSeries", "radioPrintCurrentImage", 0, 0, 1},
        {"range 3 to 5", "radioPrintCurrentSeries", "radioPrintImageRange", 3, 5, 3},
    };
    for (const auto& k : cases)
    {
        p.shell.driver.answerModal(
            [&k](QWidget* w)
            {
                // With one image on each page the page count and the image count must agree, so a
                // single expected number serves both checks below.
                Pick(w, "comboImagesPerPage", 0); // one image a page
                Click(w, k.scope);
                if (k.images) Click(w, k.images);
                if (k.images && k.to > 0)
                {
                    // The upper end is picked first, so that raising the lower end to 3 does not
                    // pass it on the way.
                    Pick(w, "comboPrintImageTo", k.to);
                    Pick(w, "comboPrintImageFrom", k.from);
                }
                Click(w, "buttonOK");
            });
        p.send("onMenuFilePrintImages:");
        EXPECT_EQ(Pages(p.pdf()), k.printed) << k.what;
        EXPECT_EQ(Images(p.pdf()), k.printed) << k.what;
    }

    // Print Series puts the header pages of the first series of the scope before the images.
    p.shell.driver.answerModal(
        [](QWidget* w)
        {
            Click(w, "radioPrintCurrentStudy");
            Pick(w, "comboImagesPerPage", 2); // four a page: 8 frames on 2 pages
            Click(w, "buttonOK");
        });
    p.send("onMenuFilePrintSeries:");
    const int pages = Pages(p.pdf());
    // Two pages of images and at least one header page make 3. The length of the header is left
    // open, since it depends on how many lines the data set fills.
    EXPECT_GE(pages, 3);
    // The header pages are text and add nothing to the 8 frames.
    EXPECT_EQ(Images(p.pdf()), 8);
    const QString text = ToolOutput(QStringLiteral("pdftotext"), {p.pdf(), QStringLiteral("-")});
    // The tag of the patient's name, which appears in the text only if the header was printed.
    EXPECT_TRUE(text.contains(QStringLiteral("0010,0010")));

    // Cancel prints nothing and keeps the stored choices.
    const QJsonArray before = *p.shell.defaults().arrayForKey(QStringLiteral("Print Content"));
    p.shell.driver.answerModal(
        [](QWidget* w)
        {
            Click(w, "radioPrintCurrentPatient");
            Click(w, "buttonCancel");
        });
    p.send("onMenuFilePrintImages:");
    // The earlier job was deleted by send, so a file here could only come from the cancelled
    // command.
    EXPECT_FALSE(QFile::exists(p.pdf()));
    EXPECT_EQ(*p.shell.defaults().arrayForKey(QStringLiteral("Print Content")), before);
    EXPECT_EQ(p.shell.driver.unansweredModals, 0);
}

TEST(AppPrint, SeriesHeaderPrintsTheTitleBlockEvenWhenSwitchedOff)
{
    PrintShell p;
    // All four content switches are stored as off before the command runs, so the title block
    // found below cannot be owed to a stored choice.
    p.shell.defaults().setObject_forKey(QJsonArray{0, 0, 0, 0}, QStringLiteral("Print Content"));
    DICOMDocument* doc = p.shell.delegate.getDocument();
    WriteImage(p.dir.filePath("A.dcm"), {"name=Doe^Jane", "frames=3"});
    doc->addSeries(new DICOMSeries(ReadSeries({p.dir.filePath("A.dcm")}).release()));
    doc->setActiveSeries(0);
    p.send("onMenuFilePrintSeriesHeader:");
    // This command shows no options window; none was answered and none may be left over.
    EXPECT_EQ(p.shell.driver.unansweredModals, 0);
    EXPECT_GE(Pages(p.pdf()), 1);
    // The series has 3 frames, yet the header job must not contain one of them.
    EXPECT_EQ(Images(p.pdf()), 0);
    const QString text = ToolOutput(QStringLiteral("pdftotext"), {p.pdf(), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Patient Name:")));
    // The stored name is Doe^Jane; the caret between its parts is printed as a space.
    EXPECT_TRUE(text.contains(QStringLiteral("Doe Jane")));
}

TEST(AppPrint, PageSetupAndThePrintPanel)
{
    PrintShell p;
    // A reference to the shared object, so changes made by the menu commands can be read through
    // it. PrintShell restores the original at the end.
    NSPrintInfo& shared = NSPrintInfo::sharedPrintInfo();
    // Without a saving path the job is no longer written straight to a file, and the print panel
    // is asked instead.
    shared.setJobSavingPath(QString());
    const NSSize portrait = shared.paperSize();
    ASSERT_LT(portrait.width(), portrait.height());
    // An empty optional stands for a cancelled panel, and the paper must then stay as it was.
    NSPageLayout::setPanelHook([](const QPageLayout&) { return std::optional<QPageLayout>(); });
    p.send("onMenuFilePageSetup:");
    EXPECT_EQ(shared.paperSize(), portrait);
    NSPageLayout::setPanelHook(
        [](const QPageLayout& shown)
        {
            QPageLayout turned = shown;
            turned.setOrientation(QPageLayout::Landscape);
            return std::optional<QPageLayout>(turned);
        });
    p.send("onMenuFilePageSetup:");
    // The hook is static and would otherwise stay in force for later tests.
    NSPageLayout::setPanelHook(nullptr);
    EXPECT_EQ(shared.paperSize(), portrait.transposed());

    // Later jobs lay out the turned paper and go to the printer the print panel chose.
    DICOMDocument* doc = p.shell.delegate.getDocument();
    WriteImage(p.dir.filePath("A.dcm"), {"frames=2"});
    doc->addSeries(new DICOMSeries(ReadSeries({p.dir.filePath("A.dcm")}).release()));
    doc->setActiveSeries(0);
    // The options window comes up before the print panel for each job, so this answer is
    // registered twice.
    const auto onePerPage = [](QWidget* w)
    {
        Pick(w, "comboImagesPerPage", 0);
        Click(w, "buttonOK");
    };
    bool asked = false;
    // The comma expression notes that the panel was asked and then returns false, which is the
    // panel's Cancel.
    NSPrintOperation::setPrintPanelHook([&asked](QPrinter&) { return asked = true, false; });
    p.shell.driver.answerModal(onePerPage);
    p.send("onMenuFilePrintImages:");
    EXPECT_TRUE(asked);
    const QString pdf = p.pdf();
    // Plays a user who picks a printer, here a PDF file, and confirms. It holds the path by
    // reference, so it is taken out again before the path goes out of scope.
    NSPrintOperation::setPrintPanelHook(
        [&pdf](QPrinter& printer)
        {
            printer.setOutputFileName(pdf);
            return true;
        });
    p.shell.driver.answerModal(onePerPage);
    p.send("onMenuFilePrintImages:");
    NSPrintOperation::setPrintPanelHook(nullptr);
    EXPECT_EQ(Pages(pdf), 2);
    EXPECT_EQ(Images(pdf), 2);
    // A4 measures 595 x 842 points upright; with the width first at 842, the page really was laid
    // out on the turned paper.
    EXPECT_TRUE(ToolOutput(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("842 x 595")));
    EXPECT_EQ(p.shell.driver.unansweredModals, 0);
}
