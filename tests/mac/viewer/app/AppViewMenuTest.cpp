// The View menu through its items' actions: File Content on an encapsulated PDF writes what dcm2pdf
// extracts into the private temporary folder and hands it to the desktop; the ruler switches swap on
// their own; file information lists every frame; volumes stop at their ends; deleting every
// annotation keeps the processing range.
#include "AppDelegate.h"
#include "AppTestSupport.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "MacTestSupport.h"
#include "NSComboBox.h"
#include "NSMenu.h"
#include "NSTextField.h"
#include "NSTool.h"
#include "NSSQLServer.h"
#include "NSWorkspace.h"
#include "NSViewFrames.h"
#include "ViewerTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <sys/stat.h>

namespace
{
using Launched = apptest::LaunchedShell;

// The action goes by its selector name through a throwaway item, so the call takes the route of a
// menu click and returns what sendAction reports.
bool Send(const char* action)
{
    NSMenuItem item(QStringLiteral("item"), QString::fromLatin1(action));
    return item.sendAction();
}

// An encapsulated PDF of an odd length (so its element carries a pad byte), made by DCMTK's pdf2dcm;
// with a SOP Instance UID given, pydicom puts it in.
QString MakeEncapsulatedPDF(const QTemporaryDir& dir, const QString& name, const QString& uid = QString())
{
    // The PDF and the DICOM file share the base name inside the caller's folder, so two calls with
    // one name in one folder overwrite each other.
    const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
    // The body must be odd in length, because DICOM values are stored with an even length and only
    // an odd document gets a pad byte. As written it is 125 bytes, so the extra newline is added
    // only when an edit to the text makes the length even.
    RunPython("import sys\n"
              "body = b'%PDF-1.4\\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj 2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\\n'"
              " + b'trailer<</Root 1 0 R>>\\n%%EOF\\n'\n"
              "if len(body) % 2 == 0: body += b'\\n'\n"
              "open(sys.argv[1], 'wb').write(body)\n",
              pdf);
    const QString dcm = dir.filePath(name + QStringLiteral(".dcm"));
    QProcess p;
    p.start(QStringLiteral("pdf2dcm"), {pdf, dcm});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The UID is pasted between single quotes into the Python source, so it must hold no quote or
    // backslash. The file meta header gets the plain 1.2.3, which leaves the data set as the one
    // place where the given UID stands.
    if (!uid.isEmpty())
        RunPython("import sys, pydicom\n"
                  "ds = pydicom.dcmread(sys.argv[1])\n"
                  "ds.SOPInstanceUID = '" + uid.toStdString() + "'\n"
                  "ds.file_meta.MediaStorageSOPInstanceUID = '1.2.3'\n"
                  "ds.save_as(sys.argv[1])\n",
                  dcm);
    return dcm;
}

// Gives the bytes DCMTK's own extractor takes from the same file, as an independent reference for
// what the viewer writes.
QByteArray Dcm2Pdf(const QTemporaryDir& dir, const QString& dcm)
{
    const QString out = dir.filePath(QStringLiteral("peer.pdf"));
    // A result left by an earlier call in the same folder must not pass for the output of this
    // run.
    QFile::remove(out);
    QProcess p;
    p.start(QStringLiteral("dcm2pdf"), {dcm, out});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return FileBytes(out);
}

// The desktop as a test answers for it: whether it has a program for a type, and what it was asked to
// open.
struct OpenHook
{
    // Both hooks are static and capture this object, so it has to stay at its address while they
    // are set, and a second instance would replace the first one's hooks.
    explicit OpenHook(bool pdfProgram = true)
    {
        NSWorkspace::setOpenHook(
            [this](const QUrl& url)
            {
                // Kept as a local path so that tests can compare it with file names and read the
                // file back.
                opened.push_back(url.toLocalFile());
                return true;
            });
        NSWorkspace::setApplicationForTypeHook(
            [this, pdfProgram](const NSString& type)
            {
                types.push_back(type);
                return pdfProgram;
            });
    }
    ~OpenHook()
    {
        // The lambdas hold a pointer to this object, so they are taken out before it goes; a later
        // open would otherwise write into a dead vector.
        NSWorkspace::setOpenHook(nullptr);
        NSWorkspace::setApplicationForTypeHook(nullptr);
    }
    std::vector<QString> opened;
    std::vector<NSString> types;
};
} // namespace

// With no program for PDF on the desktop, a double click on the PDF's tile says so and where the
// document was written, rather than handing it to an opener that fails on its error stream alone.
TEST(AppViewMenuTest, ADoubleClickOnAPdfTileWithoutAPdfProgramSaysWhereTheDocumentIs)
{
    // Declared before the shell, so it is destroyed after it: the folder with the opened file
    // outlasts the viewer.
    QTemporaryDir dir;
    TextIconBundle bundle;
    const QString dcm = MakeEncapsulatedPDF(dir, QStringLiteral("report"));
    Launched shell;
    AppDelegate& app = shell.delegate;
    // The desktop answers that it has no program for any type it is asked about.
    OpenHook hook(false);
    ASSERT_NE(app.openFile(dcm), nullptr);
    app.onMenuWindowViewFrames(nullptr);
    NSViewFrames* view = app.getFramesView();
    ASSERT_NE(view, nullptr);
    view->resize(600, 500);
    // The tile rectangles are computed afresh for the new view size; the click position below is
    // taken from the middle of the first one.
    view->calculateTileSizesAndScales(false);
    const CRect tile = view->getTile(0)->m_rcTile;
    const QPointF at((tile.left + tile.right) / 2.0, (tile.top + tile.bottom) / 2.0);
    // Qt delivers a double click as press, release, double click, release, and the view gets the
    // same four events here.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
    {
        // QMouseEvent takes the buttons still held after the event, so a release passes none while
        // its causing button stays the left one.
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton,
                          down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
    EXPECT_TRUE(hook.opened.empty());
    // Comparing the whole list also shows that the four mouse events led to a single question
    // about the type.
    EXPECT_EQ(hook.types, std::vector<NSString>{QStringLiteral("application/pdf")});
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    // The document is written and listed for deletion even though nothing opens it, as the alert's
    // last sentence promises.
    ASSERT_EQ(app.vcFilesToDelete.size(), 1u);
    const QString path = app.vcFilesToDelete.front();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(
        shell.driver.alerts[0].messageText,
        QStringLiteral("No program on this computer opens PDF documents, so the document cannot be shown. "
                       "It was saved as:\n%1\nThe file is removed when the program quits.")
            .arg(path));
}

TEST(AppViewMenuTest, FileContentOfAnEncapsulatedPdfWritesWhatDcm2pdfExtracts)
{
    QTemporaryDir dir;
    TextIconBundle bundle;
    const QString dcm = MakeEncapsulatedPDF(dir, QStringLiteral("report"));
    const QByteArray peer = Dcm2Pdf(dir, dcm);
    ASSERT_FALSE(peer.isEmpty());
    // The 125-byte document is stored as 126 bytes. An odd size here shows that dcm2pdf left the
    // pad byte out, so the byte comparison below demands the same of the viewer.
    ASSERT_EQ(peer.size() % 2, 1);

    Launched shell;
    AppDelegate& app = shell.delegate;
    OpenHook hook;
    DICOMSeries* series = app.openFile(dcm);
    ASSERT_NE(series, nullptr);
    // The menu action names no file, so the series it is to work on is made the active one first.
    app.getDocument()->setActiveSeries(0);
    EXPECT_TRUE(Send("onMenuViewFileContent:"));
    ASSERT_EQ(hook.opened.size(), 1u);
    const QString path = hook.opened.front();
    EXPECT_EQ(FileBytes(path), peer);
    const QString uid = QString::fromLatin1(series->getActiveDicomFile()->GetSOPInstanceUID().GetString());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("~") + uid + QStringLiteral(".pdf"));
    // Written inside a folder of the process's own, readable by the user alone.
    struct stat file{}, folder{};
    ASSERT_EQ(stat(path.toUtf8().constData(), &file), 0);
    ASSERT_EQ(stat(QFileInfo(path).absolutePath().toUtf8().constData(), &folder), 0);
    // The folder's bits must be exactly 0700. For the file only the group and other bits are
    // tested: 0600 passes, while 0640 leaves 0040 and fails.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(file.st_mode & 0077, 0u);
    // Taking the absolute path of an invented file x gives the shared temporary folder in the same
    // form as the left side, so the two strings can be compared.
    EXPECT_NE(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath() + QStringLiteral("/x")).absolutePath());

    // Again: the same name, replaced, listed once for deletion.
    EXPECT_TRUE(Send("onMenuViewFileContent:"));
    ASSERT_EQ(hook.opened.size(), 2u);
    EXPECT_EQ(hook.opened[1], path);
    EXPECT_EQ(FileBytes(path), peer);
    // A duplicate entry would have the same path deleted twice, so the repeated command must leave
    // one.
    EXPECT_EQ(std::count(app.vcFilesToDelete.begin(), app.vcFilesToDelete.end(), path), 1);
    // Closing the window is what removes the listed files, and it is called directly so the test
    // can look at the disk afterwards.
    app.windowWillClose();
    EXPECT_FALSE(QFile::exists(path));
}

TEST(AppViewMenuTest, AnUnsafeInstanceUidNamesThePdfByTheDatabasesSafeName)
{
    QTemporaryDir dir;
    // The slashes and dots of this UID would turn a file name built straight from it into a path
    // leading out of the folder.
    const QString dcm = MakeEncapsulatedPDF(dir, QStringLiteral("evil"), QStringLiteral("../../x/evil"));
    const QByteArray peer = Dcm2Pdf(dir, dcm);
    CDicomFile file(CStringA(dcm.toUtf8().constData()));
    // This tag is the Encapsulated Document element. The check makes sure it is there, so that the
    // empty result after its removal has only that cause.
    ASSERT_TRUE(file.GetTag(0x0042, 0x0011));
    Launched shell;
    const QString path = shell.delegate.extractEncapsulatedPDF(file);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).fileName(),
              QStringLiteral("~") +
                  QString::fromLatin1(NSSQLServer::GetSafeUIDName(CStringA("../../x/evil")).GetString()) +
                  QStringLiteral(".pdf"));
    EXPECT_FALSE(QFileInfo(path).fileName().contains(QLatin1Char('/')));
    EXPECT_EQ(FileBytes(path), peer);
    // Without the document nothing is written.
    file.RemoveTag(0x0042, 0x0011);
    EXPECT_TRUE(shell.delegate.extractEncapsulatedPDF(file).isEmpty());
}

TEST(AppViewMenuTest, RulersSwapOnTheirOwnAndFileInformationListsEveryFrame)
{
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 3; ++i)
    {
        paths << dir.filePath(QStringLiteral("im%1.dcm").arg(i));
        Fixture({QStringLiteral("image"), paths.back(), QStringLiteral("frames=1")});
    }
    Launched shell;
    AppDelegate& app = shell.delegate;
    // The switches start out different, so a swap shows in both: true and false become false and
    // true.
    app.bShowHorizontalRuler = true;
    app.bShowVerticalRuler = false;
    EXPECT_TRUE(Send("onMenuViewShowRulers:"));
    EXPECT_FALSE(app.bShowHorizontalRuler);
    EXPECT_TRUE(app.bShowVerticalRuler);

    // Only the first of the three images is opened, so the listing has a single frame, numbered 0.
    DICOMSeries* series = app.openFile(paths[0]);
    ASSERT_NE(series, nullptr);
    const CStringA text = AppDelegate::fileInformationText(series->getDICOMSeries());
    const std::string s(text.GetString());
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with this header.
    EXPECT_EQ(s.rfind(std::string(59, '=') + "\r\nFrame 0\r\nFile Name:    im0.dcm\r\nFile Path:    ", 0), 0u);
    EXPECT_NE(s.find(std::string(102, '-') + "\r\n\r\nFile Size:    "), std::string::npos);
    EXPECT_NE(s.find("KB\r\n\r\nCreated:    "), std::string::npos);
    EXPECT_NE(s.find("Permissions:    Read-Write\r\n\r\n"), std::string::npos);
    EXPECT_EQ(s.find("Frame 1"), std::string::npos);
}

TEST(AppViewMenuTest, DeletingEveryAnnotationKeepsTheProcessingRange)
{
    QTemporaryDir dir;
    const QString path =
        WriteImage(dir, QStringLiteral("five.dcm"),
                   {QStringLiteral("frames=5"), QStringLiteral("rows=32"), QStringLiteral("cols=32")});
    Launched shell;
    AppDelegate& app = shell.delegate;
    DICOMSeries* wrapper = app.openFile(path);
    ASSERT_NE(wrapper, nullptr);
    app.getDocument()->setActiveSeries(0);
    CDicomSeries* series = wrapper->getDICOMSeries();
    ASSERT_EQ(series->GetFrameCount(), 5u);
    for (unsigned long n = 0; n < 5; ++n)
    {
        // The insert calls below take no frame number, so the frame is chosen by making it active.
        series->SetActiveFrame(n);
        CAnnotation text(_MANNOTATION::TEXT);
        text.CreateText("note", nullptr);
        series->InsertTextAnnotation(text, false);
        series->CreateRoi(2, 2, 8, 8, CPoint(1, 1), true);
    }
    // The last frame has both kinds before the command runs; without that, the zero counts
    // afterwards would prove nothing.
    ASSERT_EQ(series->GetAnnotationCount(4ul), 1u);
    ASSERT_EQ(series->GetRoiCount(4), 1u);
    // The range 1 to 2 leaves frames 0, 3 and 4 outside, so the loop below shows that deletion
    // covers the frames beyond the range too.
    series->SetFrameRangeFrom(1);
    series->SetFrameRangeTo(2);
    EXPECT_TRUE(Send("onMenuDeleteAllAnnotations:"));
    for (unsigned long n = 0; n < 5; ++n)
    {
        EXPECT_EQ(series->GetAnnotationCount(n), 0u) << n;
        EXPECT_EQ(series->GetRoiCount(n), 0u) << n;
    }
    EXPECT_EQ(series->GetFrameRangeFrom(), 1u);
    EXPECT_EQ(series->GetFrameRangeTo(), 2u);
}

TEST(AppViewMenuTest, RegionCommandsAndDetailsWorkOnTheActiveUltrasoundFile)
{
    QTemporaryDir dir;
    const QString path = WriteImage(dir, QStringLiteral("us.dcm"),
                                    {QStringLiteral("rows=32"), QStringLiteral("cols=32"),
                                     QStringLiteral("bits=8"), QStringLiteral("modality=US")});
    // The regions differ in data type, location and X units but share Y units and deltas, so of
    // the fields read later only the X units tell which region is shown. The file is rewritten
    // before the viewer opens it.
    RunPython("import sys, pydicom\n"
              "from pydicom.dataset import Dataset\n"
              "def region(kind, x0, y0, x1, y1, units):\n"
              "    r = Dataset()\n"
              "    r.RegionSpatialFormat, r.RegionDataType, r.RegionFlags = 1, kind, 0\n"
              "    r.RegionLocationMinX0, r.RegionLocationMinY0 = x0, y0\n"
              "    r.RegionLocationMaxX1, r.RegionLocationMaxY1 = x1, y1\n"
              "    r.PhysicalUnitsXDirection, r.PhysicalUnitsYDirection = units, 4\n"
              "    r.PhysicalDeltaX, r.PhysicalDeltaY = 0.1, 0.25\n"
              "    return r\n"
              "d = pydicom.dcmread(sys.argv[1])\n"
              "d.SequenceOfUltrasoundRegions = [region(1, 0, 0, 15, 15, 3), region(2, 16, 16, 31, 31, 7)]\n"
              "d.save_as(sys.argv[1])\n",
              path);
    Launched shell;
    AppDelegate& app = shell.delegate;
    DICOMSeries* wrapper = app.openFile(path);
    ASSERT_NE(wrapper, nullptr);
    app.getDocument()->setActiveSeries(0);
    CDicomFile* file = wrapper->getDICOMSeries()->GetDicomFile();
    ASSERT_EQ(file->GetUSRegionCount(), 2u);
    // Previous at the first and next at the last stay put.
    file->SetCurrentUSRegion(0);
    EXPECT_TRUE(Send("onMenuRegionPreviousRegion:"));
    EXPECT_EQ(file->GetCurrentUSRegion(), 0u);
    EXPECT_TRUE(Send("onMenuRegionLastRegion:"));
    EXPECT_EQ(file->GetCurrentUSRegion(), 1u);
    EXPECT_TRUE(Send("onMenuRegionNextRegion:"));
    EXPECT_EQ(file->GetCurrentUSRegion(), 1u);
    EXPECT_TRUE(Send("onMenuRegionFirstRegion:"));
    EXPECT_EQ(file->GetCurrentUSRegion(), 0u);

    // A known tool is set so that both the change during the dialog and the return to 1 can be
    // seen.
    NSTool::setTool(1);
    int toolDuringRun = 0;
    QStringList entries;
    QString spatial, unitsX, unitsY, deltaY;
    // The answer is registered before the command because the modal window runs inside Send. The
    // captured locals are therefore still alive when it is called.
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            toolDuringRun = NSTool::getTool();
            auto* combo = window->findChild<NSComboBox*>(QStringLiteral("comboRegion"));
            for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
            // The fields are read after this choice, so they describe the second region: its X
            // units code 7 shows as cm/sec, where the first region has code 3.
            combo->clickItemAtIndex(1);
            spatial = window->findChild<NSTextField*>(QStringLiteral("textFieldSpatialFormat"))->stringValue();
            unitsX = window->findChild<NSTextField*>(QStringLiteral("textFieldPhysicalUnitsX"))->stringValue();
            unitsY = window->findChild<NSTextField*>(QStringLiteral("textFieldPhysicalUnitsY"))->stringValue();
            deltaY = window->findChild<NSTextField*>(QStringLiteral("textFieldPhysicalDeltaY"))->stringValue();
            // Closing the window ends the modal run and lets Send return.
            window->close();
        });
    EXPECT_TRUE(Send("onMenuRegionViewUSRegionDetails:"));
    EXPECT_EQ(toolDuringRun, 13);
    EXPECT_EQ(NSTool::getTool(), 1);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("1: Tissue"), QStringLiteral("2: Color Flow")}));
    // The current region was 0 after the First command, so the 1 comes from the choice in the
    // dialog and remains after it closes.
    EXPECT_EQ(file->GetCurrentUSRegion(), 1u);
    EXPECT_EQ(spatial, QStringLiteral("2D (tissue or flow)"));
    EXPECT_EQ(unitsX, QStringLiteral("cm/sec"));
    EXPECT_EQ(unitsY, QStringLiteral("sec"));
    // The stored 0.25 is shown with six decimals.
    EXPECT_EQ(deltaY, QStringLiteral("0.250000"));
}
