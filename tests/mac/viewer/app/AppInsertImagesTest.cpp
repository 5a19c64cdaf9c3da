// Edit > Insert Images: pictures become frames of the current file, files of the active series, or a new
// series of its study or study of its patient; what is written is read back with pydicom.
#include "AppTestSupport.h"

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "FrameExport.h"
#include "MCImage.h"
#include "NSMenu.h"
#include "TestSupport.h"
#include "files/FilesTestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
// Tags used below: 2180 adds frames to the current file, 2181 adds files to the active series,
// 2182 makes a new series in the study and 2183 a new study of the patient. The result is null
// when a menu level is absent.
NSMenuItem* InsertItem(NSInteger tag)
{
    NSMenuItem* edit = NSApp->mainMenu()->itemWithTitle(QStringLiteral("Edit"));
    NSMenuItem* insert =
        edit && edit->submenu() ? edit->submenu()->itemWithTitle(QStringLiteral("Insert Images")) : nullptr;
    return insert && insert->submenu() ? insert->submenu()->itemWithTag(tag) : nullptr;
}

// Returns the path it was given, so a call can stand inside a list of panel answers. The fill is
// one flat colour that is not black, which lets a test tell picture samples from the zero canvas
// around them.
QString Png(const QString& path, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(qRgb(90, 160, 230));
    EXPECT_TRUE(picture.save(path, "PNG"));
    return path;
}

// The answer for the next panel window: the named radio button, then OK.
void Choose(NSMacTestDriver& driver, const char* radio)
{
    // The dialog comes up inside sendAction(), so the answer has to be queued before the action is
    // sent. The lambda keeps the pointer and not a copy of the text, so the name must outlive the
    // action; the callers pass literals.
    driver.answerModal(
        [radio](QWidget* w)
        {
            NSMacTestDriver::click(w->findChild<QAbstractButton*>(QString::fromLatin1(radio)));
            NSMacTestDriver::click(w->findChild<QAbstractButton*>(QStringLiteral("buttonOK")));
        });
}

// pydicom's reading of some elements of a file, one "keyword=value" a line.
std::string Elements(const QString& path, const char* keywords)
{
    // Lines come out in the order of the keywords, so callers can compare several lines as one
    // string, and an absent element prints as "-". The last line is the shape of the decoded
    // pixels, rows first; pixel data that cannot be decoded makes the script exit with an error.
    const testsupport::CommandResult r = testsupport::Run({testsupport::kPython, "-c",
                                                           "import sys, pydicom\n"
                                                           "d = pydicom.dcmread(sys.argv[1])\n"
                                                           "for k in sys.argv[2].split(','):\n"
                                                           "    print('%s=%s' % (k, d.get(k, '-')))\n"
                                                           "print('pixels=%s' % (d.pixel_array.shape,))\n",
                                                           path.toStdString(), keywords});
    // A failed run is recorded with pydicom's own message, and the caller still gets whatever was
    // printed.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// Holds the running shell and a temporary folder that goes away with it, together with the files a
// test wrote there. The two raw pointers are borrowed from the shell's delegate and its document.
struct Opened
{
    apptest::Shell shell;
    QTemporaryDir folder;
    DICOMDocument* doc = nullptr;
    CDicomSeries* series = nullptr;

    // One series of one file written by pydicom with the options, active.
    explicit Opened(const QStringList& options)
    {
        // The order matters: the document is asked for after the launch, the file must exist
        // before it is read, and the series is fetched once it has been added and made active.
        shell.launch();
        doc = shell.delegate.getDocument();
        WriteImage(folder.filePath(QStringLiteral("current.dcm")), options);
        doc->addSeries(
            new DICOMSeries(ReadSeries({folder.filePath(QStringLiteral("current.dcm"))}).release()));
        doc->setActiveSeries(0);
        series = doc->getSeries()->getDICOMSeries();
    }
};
} // namespace

TEST(AppInsertImages, PicturesBecomeFramesOfTheCurrentFileAtTheChosenPlace)
{
    // The first samples of the three frames are f * 262144 % 4000, that is 0, 2144 and 288, so one
    // sample is enough to recognise a frame after the insertion.
    Opened o({"rows=512", "cols=512", "frames=3"});
    // Frame numbers start at 0, so this is the middle frame. "After current" then puts the picture
    // at index 2 and moves the old frame 2, which starts with 288, to index 3.
    o.series->SetActiveFrame(1);
    const QString png = Png(o.folder.filePath(QStringLiteral("wide.png")), 300, 200);
    o.shell.driver.panelAnswers.push_back(QStringList{png});
    Choose(o.shell.driver, "radioAfterCurrent");
    ASSERT_TRUE(InsertItem(2180)->sendAction());
    EXPECT_TRUE(o.shell.driver.alerts.empty());
    ASSERT_EQ(o.shell.driver.panels.size(), 1u);
    EXPECT_TRUE(o.shell.driver.panels[0].allowsMultipleSelection);
    // The comparison covers the order of the extensions as well as the set.
    EXPECT_EQ(o.shell.driver.panels[0].allowedFileTypes,
              QStringList({"tif", "tiff", "jp2", "j2k", "jpg", "jpeg", "jpe", "png", "bmp"}));

    CDicomFile* file = o.series->GetDicomFile(0ul);
    ASSERT_EQ(file->m_nFrames, 4);
    ASSERT_EQ(o.series->GetFrameCount(), 4u);
    // The frames stand as they were around the picture (the fixture's ramp tells them apart), which fits
    // the file's 512 x 512 frames as 512 x 341 on a black canvas.
    for (int f : {0, 1, 3})
        EXPECT_EQ(reinterpret_cast<const uint16_t*>(file->GetImage(unsigned(f))->GetImageBits())[0],
                  uint16_t((f == 3 ? 2 : f) * 512 * 512 % 4000))
            << f;
    MCImage* picture = file->GetImage(2);
    // The colour picture has taken on the file's 16-bit depth. The cast and the row stride of 512
    // used below depend on this check and the next.
    ASSERT_EQ(picture->GetImageBitCount(), 16);
    ASSERT_EQ(picture->GetWidth(), 512u);
    const auto* bits = reinterpret_cast<const uint16_t*>(picture->GetImageBits());
    // Counts the lit rows in the middle column, which gives the height of the scaled picture: 300
    // x 200 grows by 512 / 300, and 200 * 512 / 300 = 341.3, cut to 341. The remaining 171 rows
    // are canvas and read as zero.
    int lit = 0;
    for (unsigned row = 0; row < 512; ++row)
        lit += bits[size_t(row) * 512 + 256] != 0;
    EXPECT_EQ(lit, 341);

    // Nothing readable: the warning, and the file keeps its frames.
    QFile crafted(o.folder.filePath(QStringLiteral("huge.tif")));
    ASSERT_TRUE(crafted.open(QIODevice::WriteOnly));
    // A little-endian directory claiming 65535 x 65535 16-bit samples with none behind it.
    const char header[] = "II*\0\x08\0\0\0\x03\0"
                          "\x00\x01\x03\0\x01\0\0\0\xff\xff\0\0"
                          "\x01\x01\x03\0\x01\0\0\0\xff\xff\0\0"
                          "\x11\x01\x04\0\x01\0\0\0\x32\0\0\0"
                          "\0\0\0\0";
    // The length comes from sizeof because the bytes contain zeros, which would end a strlen
    // early. Taking one off drops the literal's own terminator.
    crafted.write(header, sizeof header - 1);
    // Closing flushes the bytes to disk before the application opens the file.
    crafted.close();
    // No radio button is queued this time. Together with the count of unanswered modals below,
    // this shows that the question of the place is not asked when no picture could be read.
    o.shell.driver.panelAnswers.push_back(QStringList{crafted.fileName()});
    ASSERT_TRUE(InsertItem(2180)->sendAction());
    ASSERT_EQ(o.shell.driver.alerts.size(), 1u);
    EXPECT_EQ(o.shell.driver.alerts[0].messageText, "The file(s) could not be read");
    EXPECT_EQ(file->m_nFrames, 4);
    EXPECT_EQ(o.shell.driver.unansweredModals, 0);
}

TEST(AppInsertImages, SeriesGetsNewFilesWithTheExportedRescaleAndWindow)
{
    Opened o({"rows=16", "cols=16", "name=Doe^Jane", "id=7", "modality=CT", "series=1.2.3.4.5.6"});
    // New files continue from the current file's number, so 7 here leads to the 8 and 9 expected
    // below.
    o.series->GetDicomFile()->ChangeImageNumber(7);
    // A 16-bit TIFF as the export writes it, and a picture for the platform's loader.
    std::vector<uint16_t> samples(10 * 6, 1500);
    MCImage grey(reinterpret_cast<unsigned char*>(samples.data()), 10, 6, 16, false, 0, 65535, 0, 0);
    const QString tiff = o.folder.filePath(QStringLiteral("exported.tif"));
    // The last four values are the window centre and width, the slope and the intercept; they must
    // come back as elements of the DICOM file made from this TIFF.
    ASSERT_TRUE(WriteTiff16Image(CStringA(tiff.toUtf8().constData()), &grey, 40, 400, 1, -1024));
    const QString png = Png(o.folder.filePath(QStringLiteral("photo.png")), 12, 8);
    // The order of the list is the order of the new files: the TIFF becomes file 1 of the series
    // and the PNG file 2, after the opened file at index 0.
    o.shell.driver.panelAnswers.push_back(QStringList{tiff, png});
    ASSERT_TRUE(InsertItem(2181)->sendAction());

    ASSERT_EQ(o.shell.driver.alerts.size(), 1u);
    EXPECT_EQ(o.shell.driver.alerts[0].messageText,
              QStringLiteral("The files are saved in the folder:\n%1").arg(o.folder.path()));
    ASSERT_EQ(o.series->GetDicomFileCount(), 3u);
    const char* keywords =
        "InstanceNumber,WindowCenter,WindowWidth,RescaleSlope,RescaleIntercept,PatientName,"
        "Modality,SeriesInstanceUID,SOPClassUID,SOPInstanceUID";
    // Each expected text is a prefix of what Elements returns. The instance UID is asked for last
    // and left out here, because it is new on every run. The PNG carries no rescale or window, so
    // those four elements are absent and read "-".
    const struct
    {
        unsigned long file;
        const char* expected;
    } cases[] = {
        {1, "InstanceNumber=8\nWindowCenter=40\nWindowWidth=400\nRescaleSlope=1\nRescaleIntercept=-1024\n"
            "PatientName=Doe^Jane\nModality=CT\nSeriesInstanceUID=1.2.3.4.5.6\nSOPClassUID=1.2.840.10008.5.1."
            "4.1.1.7\n"},
        {2, "InstanceNumber=9\nWindowCenter=-\nWindowWidth=-\nRescaleSlope=-\nRescaleIntercept=-\n"
            "PatientName=Doe^Jane\nModality=CT\nSeriesInstanceUID=1.2.3.4.5.6\nSOPClassUID=1.2.840.10008.5.1."
            "4.1.1.7\n"},
    };
    for (const auto& c : cases)
    {
        CDicomFile* made = o.series->GetDicomFile(c.file);
        const QString path = QString::fromUtf8(made->GetPathFileName().GetString());
        // Named after its instance UID, in the current file's folder.
        EXPECT_EQ(path, o.folder.filePath(QString::fromUtf8(made->GetSOPInstanceUID().GetString()) + ".dcm"));
        const std::string read = Elements(path, keywords);
        EXPECT_EQ(read.substr(0, std::strlen(c.expected)), c.expected) << read;
    }
    // The TIFF is 10 wide and 6 high, and pydicom gives rows before columns.
    EXPECT_NE(
        Elements(o.series->GetDicomFile(1ul)->GetPathFileName().GetString(), "Rows").find("pixels=(6, 10)"),
        std::string::npos);

    // One picture: the message for one file. A folder nothing can be written into: a warning, no file.
    o.shell.driver.alerts.clear();
    o.shell.driver.panelAnswers.push_back(QStringList{png});
    ASSERT_TRUE(InsertItem(2181)->sendAction());
    ASSERT_EQ(o.shell.driver.alerts.size(), 1u);
    EXPECT_TRUE(o.shell.driver.alerts[0].messageText.startsWith("The file is saved in the folder:\n"));
    o.shell.driver.alerts.clear();
    // New files go to the folder of the current file, so changing its path redirects the next
    // insertion. /dev/full is a device and not a directory, so no file can be created beneath it,
    // whatever the user's rights.
    o.series->GetDicomFile()->SetPathFileName(CStringA("/dev/full/current.dcm"));
    o.shell.driver.panelAnswers.push_back(QStringList{png});
    ASSERT_TRUE(InsertItem(2181)->sendAction());
    ASSERT_EQ(o.shell.driver.alerts.size(), 1u);
    EXPECT_TRUE(o.shell.driver.alerts[0].messageText.startsWith("The file(s) could not be written"));
    // The opened file, the first two pictures and the single one make four; the failed insertion
    // has added nothing to the series.
    EXPECT_EQ(o.series->GetDicomFileCount(), 4u);
}

TEST(AppInsertImages, StudyGetsANewSeriesOfSingleFramesAndNoFileIsReplaced)
{
    Opened o({"rows=16", "cols=16", "name=Doe^Jane", "id=7", "study=1.2.3.77", "stdate=20200101"});
    const QByteArray before = Bytes(o.folder.filePath("current.dcm"));
    // Takes the name that the first picture would otherwise get, so the insertion has to find
    // another.
    WriteImage(o.folder.filePath(QStringLiteral("scan.dcm")));
    const QByteArray existing = Bytes(o.folder.filePath("scan.dcm"));
    QDir(o.folder.path()).mkdir(QStringLiteral("in"));
    // Both pictures have the base name "scan", cut at the first dot. With scan.dcm taken, they
    // become scan-2.dcm and scan-3.dcm, in the current file's folder and not in "in" beside the
    // pictures.
    const QStringList pictures = {Png(o.folder.filePath("in/scan.png"), 8, 8),
                                  Png(o.folder.filePath("in/scan.01.png"), 4, 4)};
    o.shell.driver.panelAnswers.push_back(pictures);
    // One file for each picture, which also suits their different sizes, 8 x 8 and 4 x 4.
    Choose(o.shell.driver, "radioSingleFrame");
    ASSERT_TRUE(InsertItem(2182)->sendAction());

    ASSERT_EQ(o.doc->getSeriesCount(), 2u);
    EXPECT_EQ(o.doc->getActiveSeries(), 0);
    CDicomSeries* made = o.doc->getSeries(1)->getDICOMSeries();
    ASSERT_EQ(made->GetDicomFileCount(), 2u);
    EXPECT_EQ(Bytes(o.folder.filePath("scan.dcm")), existing);
    EXPECT_EQ(Bytes(o.folder.filePath("current.dcm")), before);
    for (const char* name : {"scan-2.dcm", "scan-3.dcm"})
    {
        const std::string read = Elements(o.folder.filePath(name), "StudyInstanceUID,StudyDate,PatientID");
        EXPECT_NE(read.find("StudyInstanceUID=1.2.3.77\nStudyDate=20200101\nPatientID=7\n"),
                  std::string::npos)
            << name << read;
    }
    // The new series has a UID of its own, and its two files share it.
    EXPECT_NE(made->GetDicomFile(0ul)->GetSeriesInstanceUID().Compare(
                  o.series->GetDicomFile()->GetSeriesInstanceUID()),
              0);
    EXPECT_EQ(made->GetDicomFile(0ul)->GetSeriesInstanceUID().Compare(
                  made->GetDicomFile(1ul)->GetSeriesInstanceUID()),
              0);
    ASSERT_EQ(o.shell.driver.alerts.size(), 1u);
    EXPECT_EQ(o.shell.driver.alerts[0].messageText,
              QStringLiteral("The files are saved in the folder:\n%1").arg(o.folder.path()));
    EXPECT_EQ(o.shell.driver.unansweredModals, 0);
}

TEST(AppInsertImages, PatientGetsANewStudyAsOneFileTheUserEditsAndSaves)
{
    Opened o({"rows=16", "cols=16", "name=Doe^Jane", "id=7", "study=1.2.3.77", "stdate=20200101"});
    const QString png = Png(o.folder.filePath(QStringLiteral("photo.png")), 12, 8);
    const QString saved = o.folder.filePath(QStringLiteral("saved.dcm"));
    // One picture: no question of the file kind; the header editor, then the save panel.
    o.shell.driver.answerModal(
        [](QWidget* w)
        { NSMacTestDriver::click(w->findChild<QAbstractButton*>(QStringLiteral("buttonOK"))); });
    o.shell.driver.panelAnswers.push_back(QStringList{png});
    // Panel answers are used in the order they were queued: the first goes to the open panel, this
    // one to the save panel.
    o.shell.driver.panelAnswers.push_back(QStringList{saved});
    ASSERT_TRUE(InsertItem(2183)->sendAction());

    ASSERT_EQ(o.shell.driver.panels.size(), 2u);
    EXPECT_FALSE(o.shell.driver.panels[1].open);
    EXPECT_EQ(o.shell.driver.panels[1].nameField, "Untitled.dcm");
    ASSERT_EQ(o.doc->getSeriesCount(), 2u);
    CDicomFile* file = o.doc->getSeries(1)->getDICOMSeries()->GetDicomFile(0ul);
    EXPECT_EQ(QString::fromUtf8(file->GetPathFileName().GetString()), saved);
    // The patient's elements, but the study is new: its own UID and today's date.
    const std::string read = Elements(saved, "PatientName,PatientID,StudyDate,StudyInstanceUID");
    // Position 0 means that the output begins with the patient's two elements, unchanged.
    EXPECT_EQ(read.find("PatientName=Doe^Jane\nPatientID=7\n"), 0u) << read;
    EXPECT_EQ(read.find("StudyDate=20200101"), std::string::npos) << read;
    EXPECT_EQ(read.find("StudyInstanceUID=1.2.3.77"), std::string::npos) << read;
    // The picture stays in colour with three samples per pixel and keeps its own size of 12 x 8,
    // since there are no existing frames it must match.
    EXPECT_NE(read.find("pixels=(8, 12, 3)"), std::string::npos) << read;
    EXPECT_EQ(o.shell.driver.unansweredModals, 0);
}
