// The document of open series and the series wrapper, over pydicom fixtures and the sample disc.
#include "Application.h"
#include "CDicomDir.h"
#include "CDicomDirSeries.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomHeader.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "DicomImage.h"
#include "NSImage.h"
#include "NSMacTestDriver.h"
#include "PasswordContainer.h"
#include "ViewerTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <atomic>
#include <climits>
#include <set>
#include <thread>

namespace
{
// Counts the document's callbacks and reports a tab the test can change. It starts on tab 1, so
// activating a series does not build reconstructions until a test switches to 2, the MPR tab.
class Delegate : public DICOMDocumentDelegate
{
  public:
    void updateFrameSlider() override { ++sliderUpdates; }
    int getSelectedTab() override { return tab; }
    void redrawPane() override { ++paneRedraws; }
    int tab = 1, sliderUpdates = 0, paneRedraws = 0;
};

} // namespace

TEST(DICOMSeriesTest, OpenFileChoosesDicomOrPictureByExtensionAndWarnsInTheSeriesOwnWords)
{
    DicomImage::installImageBridge();
    QTemporaryDir dir;
    const QString dicom =
        WriteImage(dir, QStringLiteral("image.dcm"), {QStringLiteral("rows=16"), QStringLiteral("cols=16")});
    // Both copies hold the same DICOM bytes as image.dcm, so any difference in the result comes
    // from the name. Without an extension the file is read as DICOM; as .tif it goes to the
    // picture reader, which cannot read it.
    QFile::copy(dicom, dir.filePath(QStringLiteral("noextension")));
    QFile::copy(dicom, dir.filePath(QStringLiteral("dicom.tif")));
    QImage(40, 20, QImage::Format_RGB32).save(dir.filePath(QStringLiteral("upper.JPG")), "JPEG");
    ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("bad.dcm")), "not a DICOM file"));
    // A null warning marks a file that must open. The widths tell the sources apart: 16 columns
    // for the DICOM image, 40 for the JPEG, whose upper case extension must be recognised too.
    const struct
    {
        const char* name;
        bool opens;
        const char* warning;
        int columns;
    } cases[] = {
        {"image.dcm", true, nullptr, 16},
        {"noextension", true, nullptr, 16},
        {"upper.JPG", true, nullptr, 40},
        {"dicom.tif", false, "The file could not be read.", 0},
        {"bad.dcm", false, "Invalid DICOM file: bad.dcm", 0},
    };
    for (const auto& c : cases)
    {
        // A new driver for each case starts with an empty list of alerts, so the count of one
        // below belongs to this file. It must exist before the open that may warn.
        NSMacTestDriver driver;
        DICOMSeries series;
        EXPECT_EQ(series.openFile(dir.filePath(QString::fromLatin1(c.name))), c.opens) << c.name;
        if (c.warning)
        {
            ASSERT_EQ(driver.alerts.size(), 1u) << c.name;
            EXPECT_EQ(driver.alerts[0].messageText, QString::fromLatin1(c.warning));
            // A refused file leaves the wrapper empty: no core series and -1 as the active frame,
            // rather than a half read series.
            EXPECT_EQ(series.getDICOMSeries(), nullptr);
            EXPECT_EQ(series.getActiveFrame(), -1);
            continue;
        }
        EXPECT_TRUE(driver.alerts.empty()) << c.name;
        ASSERT_NE(series.getImage(), nullptr) << c.name;
        EXPECT_EQ(series.getImage()->pixelsWide(), c.columns) << c.name;
        series.clear();
    }
}

// A kilobyte file whose frame claims 65535 x 65535 pixels is not decoded: Open File says why, naming
// the claim, instead of the program asking for gigabytes.
TEST(DICOMSeriesTest, AFrameClaimingTooMuchOpensToItsReason)
{
    DicomImage::installImageBridge();
    QTemporaryDir dir;
    // The script writes the files into the folder, one for each compressed encoding named in the
    // loop, so every decoder's path has to refuse the claim.
    Python3Output({QStringLiteral(QM_SOURCE_DIR "/tests/core/pixel/hostile_frames.py"), dir.path()});
    for (const char* name : {"j2k.dcm", "jpeg.dcm", "jpegls.dcm", "rle.dcm"})
    {
        NSMacTestDriver driver;
        DICOMSeries series;
        EXPECT_FALSE(series.openFile(dir.filePath(QString::fromLatin1(name)))) << name;
        ASSERT_EQ(driver.alerts.size(), 1u) << name;
        const QString text = driver.alerts[0].messageText;
        // The message begins with the same words as for any bad file, followed by a line break and
        // then the reason, which the next checks look for.
        EXPECT_TRUE(
            text.startsWith(QStringLiteral("Invalid DICOM file: %1\n").arg(QString::fromLatin1(name))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("frame 0 is not decoded: "))) << text.toStdString();
        // At one byte a pixel the claim comes to 65535 x 65535 = 4,294,836,225 bytes, just under 4
        // GiB, for a file of about a kilobyte.
        EXPECT_TRUE(text.contains(QStringLiteral("65535 x 65535 pixels of 1 sample of 8 bits")))
            << text.toStdString();
        EXPECT_EQ(series.getDICOMSeries(), nullptr) << name;
    }
}

// A password container opened without its password is never parsed as plain data: the password is
// asked for; the right one opens the series, a wrong one says the file is protected, Cancel says nothing.
TEST(DICOMSeriesTest, AProtectedFileAsksForItsPasswordAndIsNeverReadAsPlainData)
{
    DicomImage::installImageBridge();
    QTemporaryDir dir;
    const QString plain =
        WriteImage(dir, QStringLiteral("plain.dcm"), {QStringLiteral("rows=16"), QStringLiteral("cols=24")});
    const QString sealed = dir.filePath(QStringLiteral("sealed.dcm"));
    ASSERT_TRUE(EncryptFile(plain.toUtf8().constData(), sealed.toUtf8().constData(), "open sesame"));
    // The core's readers refuse the container outright without the password.
    CDicomHeader header;
    EXPECT_FALSE(header.ReadFile(CStringA(sealed.toUtf8().constData()), true));
    // No tags at all may be left behind: a reader that parsed some of the container before
    // refusing it would show a count above 0.
    EXPECT_EQ(header.GetTagCount(), 0u);

    // Queues the reply to the password dialog, with null standing for Cancel. The text is captured
    // by value because the inner lambda runs later, during openFile, when this function has
    // already returned and its parameters are gone.
    const auto answer = [](NSMacTestDriver& driver, const char* typed)
    {
        driver.answerModal(
            [typed](QWidget* window)
            {
                if (!typed)
                {
                    window->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
                    return;
                }
                window->findChild<QLineEdit*>(QStringLiteral("textPassword"))
                    ->setText(QString::fromUtf8(typed));
                window->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
            });
    };
    {
        // Each of the three replies has its own block, so its driver, with the alerts and the
        // queued answer, ends before the next one starts.
        NSMacTestDriver driver;
        answer(driver, "open sesame");
        DICOMSeries series;
        ASSERT_TRUE(series.openFile(sealed));
        EXPECT_EQ(driver.unansweredModals, 0);
        EXPECT_TRUE(driver.alerts.empty());
        ASSERT_NE(series.getImage(), nullptr);
        // The plain file is 16 rows by 24 columns, so a width of 24 shows that the decrypted image
        // was read, with its sides the right way round.
        EXPECT_EQ(series.getImage()->pixelsWide(), 24);
        series.clear();
    }
    {
        NSMacTestDriver driver;
        answer(driver, "wrong");
        DICOMSeries series;
        EXPECT_FALSE(series.openFile(sealed));
        ASSERT_EQ(driver.alerts.size(), 1u);
        EXPECT_EQ(driver.alerts[0].messageText,
                  QStringLiteral(
                      "sealed.dcm is protected by a password, and the password given does not open it."));
        EXPECT_EQ(series.getDICOMSeries(), nullptr);
    }
    {
        NSMacTestDriver driver;
        answer(driver, nullptr);
        DICOMSeries series;
        EXPECT_FALSE(series.openFile(sealed));
        // Cancelling is the user's own decision and not an error: the open still fails, but
        // without an alert, unlike the wrong password above.
        EXPECT_TRUE(driver.alerts.empty());
        EXPECT_EQ(driver.unansweredModals, 0);
    }
}

TEST(DICOMSeriesTest, ThumbnailIsTheFirstFrameFittedAndCentredIn160Pixels)
{
    QTemporaryDir dir;
    // The longer side is fitted to 160 and the other follows. 512 x 256 is scaled by 160/512 to
    // 160 x 80, and 100 x 300 by 160/300 to 53.3 x 160, which gives 53 whole pixels.
    const struct
    {
        int width, height, pictureWidth, pictureHeight;
    } cases[] = {{512, 256, 160, 80}, {100, 300, 53, 160}};
    for (const auto& c : cases)
    {
        const QString path = dir.filePath(QStringLiteral("%1x%2.png").arg(c.width).arg(c.height));
        QImage white(c.width, c.height, QImage::Format_RGB32);
        // A white picture stands out from the dark canvas, so its edges can be found by
        // brightness.
        white.fill(Qt::white);
        ASSERT_TRUE(white.save(path));
        DICOMSeries series;
        ASSERT_TRUE(series.openFile(path));
        ASSERT_NE(series.getThumbnail(), nullptr);
        const QImage thumb = series.getThumbnail()->CGImage();
        ASSERT_EQ(thumb.size(), QSize(160, 160));
        // The picture's white box: exactly its fitted size, in the middle of the canvas.
        int left = 160, right = -1, top = 160, bottom = -1;
        // The bounds start inside out, so the first bright pixel sets all four. If none is found,
        // the width comes to -1 - 160 + 1 = -160 and the size checks fail. The threshold of 128
        // separates the white picture from the canvas.
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 160; ++x)
                if (qGray(thumb.pixel(x, y)) > 128)
                {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        EXPECT_EQ(right - left + 1, c.pictureWidth) << c.width;
        EXPECT_EQ(bottom - top + 1, c.pictureHeight) << c.width;
        // An odd remainder cannot be halved: 160 - 53 = 107 splits into margins of 53 and 54. One
        // pixel of difference is therefore allowed; the other picture leaves 80, or 40 on each
        // side.
        EXPECT_LE(std::abs(left - (159 - right)), 1) << c.width;
        EXPECT_LE(std::abs(top - (159 - bottom)), 1) << c.width;
        series.clear();
    }
}

TEST(DICOMSeriesTest, TextsOfTheFirstFileWithTheirPlaceholders)
{
    QTemporaryDir dir;
    const QString full = dir.filePath(QStringLiteral("full.dcm"));
    const QString bare = dir.filePath(QStringLiteral("bare.dcm"));
    const QString dots = dir.filePath(QStringLiteral("dots.dcm"));
    // The name is given as UTF-8 bytes and the file declares ISO_IR 192, the DICOM term for UTF-8,
    // so the umlaut survives only if the declared character set is used. The ID holds two
    // characters that are unfit for file names.
    Fixture({QStringLiteral("image"), full, QString::fromUtf8("name=M\xC3\xBCller^Hans"),
             QStringLiteral("charset=ISO_IR 192"), QStringLiteral("id=A:1/2"), QStringLiteral("sex=M"),
             QStringLiteral("stdate=20240131")});
    Fixture({QStringLiteral("image"), bare});
    // One dot and two dots mean the current and the parent folder in a path, so these values are
    // valid text but unusable as names.
    Fixture({QStringLiteral("image"), dots, QStringLiteral("name=.."), QStringLiteral("id=.")});
    DICOMSeries series;
    ASSERT_TRUE(series.openFile(full));
    EXPECT_EQ(series.getPatientName(), QStringLiteral("M\u00fcller^Hans"));
    // The form for paths turns the caret between the name parts into a space, while the plain
    // getter above keeps it.
    EXPECT_EQ(series.getPatientNameForPath(), QStringLiteral("M\u00fcller Hans"));
    EXPECT_EQ(series.getPatientID(), QStringLiteral("A:1/2"));
    // Colon and slash each become one space, so "A:1/2" cannot add a folder level to a path made
    // from it.
    EXPECT_EQ(series.getPatientIDForPath(), QStringLiteral("A 1 2"));
    EXPECT_EQ(series.getPatientSex(), QStringLiteral("M"));
    EXPECT_EQ(series.getSeriesDescription(), QStringLiteral("No series description"));
    EXPECT_EQ(series.getSeriesDate(), QStringLiteral("2024/01/31")); // the study date stands in
    series.clear();
    ASSERT_TRUE(series.openFile(bare));
    EXPECT_EQ(series.getPatientName(), QStringLiteral("No patient name"));
    EXPECT_EQ(series.getPatientID(), QStringLiteral("No patient ID"));
    // Unlike name, ID and date, a missing sex has no placeholder and comes back as empty text.
    EXPECT_EQ(series.getPatientSex(), QStringLiteral(""));
    EXPECT_EQ(series.getSeriesDate(), QStringLiteral("No series date"));
    series.clear();
    // Names that would point at a folder never become file names.
    ASSERT_TRUE(series.openFile(dots));
    EXPECT_EQ(series.getPatientNameForPath(), QStringLiteral("No patient name"));
    EXPECT_EQ(series.getPatientIDForPath(), QStringLiteral("No patient ID"));
    series.clear();
    // An empty wrapper answers the neutral values.
    EXPECT_EQ(series.getPatientName(), QStringLiteral("No patient name"));
    EXPECT_EQ(series.getFrameCount(), 0u);
    EXPECT_EQ(series.getPath(), QStringLiteral(""));
    // With no series there is no frame to draw, so the request fails instead of producing an empty
    // picture.
    EXPECT_FALSE(series.createThumbnail());
}

TEST(DICOMSeriesTest, ANonImageObjectShowsTheTextIcon)
{
    TextIconBundle bundle;
    // A core series without any file has no frame to show, so the thumbnail falls back to the
    // icon.
    DICOMSeries empty(new CDicomSeries());
    ASSERT_NE(empty.getThumbnail(), nullptr);
    // The icon keeps its own width of 32 and is not placed on the 160 pixel canvas that frames
    // get.
    EXPECT_EQ(empty.getThumbnail()->pixelsWide(), 32);
    empty.clear();
}

TEST(DICOMSeriesTest, ReopeningKeepsTheIdentifierAndAFailedReopenKeepsTheSeries)
{
    auto disc = MakeSampleDisc();
    CDicomDir* dir = ReadSampleDir(disc->path());
    DICOMSeries series;
    ASSERT_TRUE(series.openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(dir, 0, 0, 1));
    // Taken before the reopen, which reads the series again. Other code finds a series by this
    // number, as getSeriesOfID does, so it must stay the same.
    const unsigned long id = series.getSeriesID();
    EXPECT_EQ(series.getFrameCount(), 64u);
    ASSERT_TRUE(series.reOpenSeries_ofStudy_andSeries(0, 0, 1));
    EXPECT_EQ(series.getSeriesID(), id);
    // Still 64: the frames read again take the place of the old ones and are not added to them,
    // which would give 128.
    EXPECT_EQ(series.getFrameCount(), 64u);
    series.clear();

    QTemporaryDir loose;
    const QString file = WriteImage(loose, QStringLiteral("one.dcm"));
    ASSERT_TRUE(series.openFile(file));
    // Without a directory record to read from, the series stays as it is.
    {
        NSMacTestDriver driver;
        // The series now comes from a loose file, so there is no directory behind it, and patient
        // 5 would have to be looked up in one. The result that counts is that the old series is
        // still there afterwards.
        series.reOpenSeries_ofStudy_andSeries(5, 0, 0);
    }
    EXPECT_NE(series.getDICOMSeries(), nullptr);
    series.clear();
    // Directories are kept program-wide in theAppl. This call follows the clear, since a directory
    // still used by an open series is not released, and one left behind would upset the directory
    // counts in a later test.
    theAppl.DeleteUnusedDicomDirs(CDicomSeries::GetOpenSeries());
}

// A job reads one series of a tree while the window reverts another of the same tree (an open whose
// Cancel left its job running, or a Revert during an open): each gets its own record and files.
TEST(DICOMSeriesTest, AReadOnAJobAndARevertOfTheSameTreeEachGetTheirOwnSeries)
{
    auto disc = MakeSampleDisc();
    CDicomDir* dir = ReadSampleDir(disc->path());
    CDicomDirSeries* reverted = dir->GetSeries(0, 0, 1);
    CDicomDirSeries* other = dir->GetSeries(0, 0, 0);
    ASSERT_TRUE(reverted && other);
    // The two series must differ in their number of files, or a read that mixed them up would pass
    // the count checks below.
    ASSERT_NE(reverted->GetFileCount(), other->GetFileCount());
    DICOMSeries series;
    ASSERT_TRUE(series.openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(dir, 0, 0, 1));
    constexpr int kRounds = 30;
    // Written on the job's thread, hence atomic. The job only counts its failures, and the main
    // thread checks the number after the join.
    std::atomic<int> wrongReads{0};
    std::thread job(
        [&]
        {
            for (int i = 0; i < kRounds; ++i)
            {
                // readSeries needs no wrapper and hands over ownership, so each round's series is
                // freed at the end of the round while the other thread goes on reverting.
                std::unique_ptr<CDicomSeries> read = DICOMSeries::readSeries(dir, 0, 0, 0);
                if (!read || read->GetDicomDirSeries() != other ||
                    read->GetDicomFileCount() != other->GetFileCount())
                    ++wrongReads;
            }
        });
    int wrongReverts = 0;
    for (int i = 0; i < kRounds; ++i)
    {
        ASSERT_TRUE(series.reOpenSeries_ofStudy_andSeries(0, 0, 1));
        // The core series is fetched again after each revert, because the reopen puts a newly read
        // one in the wrapper and a pointer from an earlier round would be out of date.
        CDicomSeries* core = series.getDICOMSeries();
        if (core->GetDicomDirSeries() != reverted || core->GetDicomFileCount() != reverted->GetFileCount())
            ++wrongReverts;
    }
    // The join comes before the counter is read and before the series and the directory are
    // released, as the job uses both the directory and the locals it captured by reference.
    job.join();
    EXPECT_EQ(wrongReads.load(), 0);
    EXPECT_EQ(wrongReverts, 0);
    series.clear();
    theAppl.DeleteUnusedDicomDirs(CDicomSeries::GetOpenSeries());
}

TEST(DICOMDocumentTest, OpenedFilesGetTheirToleranceAndFramelessFilesAreRefused)
{
    QTemporaryDir dir;
    const QString grey16 = dir.filePath(QStringLiteral("16.dcm"));
    const QString grey8 = dir.filePath(QStringLiteral("8.dcm"));
    const QString noFrame = dir.filePath(QStringLiteral("eight.dcm"));
    Fixture({QStringLiteral("image"), grey16, QStringLiteral("bits=16")});
    Fixture({QStringLiteral("image"), grey8, QStringLiteral("bits=8")});
    // This file is made of data elements alone and has no image, so it can be parsed but yields no
    // frame.
    Fixture({QStringLiteral("elements"), noFrame, QStringLiteral("8")});
    DICOMDocument document;
    DICOMSeries* a = document.openFile(grey16);
    DICOMSeries* b = document.openFile(grey8);
    ASSERT_TRUE(a && b);
    // The document sets the tolerance from the depth of the pixels: 100 for the 16 bit file and 10
    // for the 8 bit one.
    EXPECT_EQ(a->getDICOMSeries()->GetSelectionTolerance(), 100);
    EXPECT_EQ(b->getDICOMSeries()->GetSelectionTolerance(), 10);
    {
        NSMacTestDriver driver;
        EXPECT_EQ(document.openFile(noFrame), nullptr);
    }
    // The refused file has not been added, so the two good series hold indices 0 and 1, and index
    // 2, one past the end, gives null instead of reading beyond the list.
    EXPECT_EQ(document.getSeriesCount(), 2u);
    EXPECT_EQ(document.getSeriesOfID(b->getSeriesID()), b);
    EXPECT_EQ(document.getSeries(2), nullptr);
    // Opening files is not an edit, so it leaves nothing to undo.
    EXPECT_FALSE(document.canUndo());
}

TEST(DICOMDocumentTest, ALooseAxialSliceTakesTheOpenScoutOfItsStudy)
{
    auto disc = MakeSampleDisc();
    CDicomDir* dir = ReadSampleDir(disc->path());
    // Gives the path of the first file of a series in the directory, so that the file can be
    // opened on its own, without its DICOMDIR record.
    const auto file = [&](unsigned long series)
    {
        CDicomDirSeries* record = dir->GetSeries(0, 0, series);
        return QString::fromUtf8(CDicomSeries::GetRecordFilePath(record, record->GetPath(), 0).GetString());
    };
    const QString scoutFile = file(0), axialFile = file(1);
    NSMacTestDriver driver; // a warning would not wait for a user
    DICOMDocument document;
    // The scout is opened first, because the search looks among the series the document already
    // holds.
    DICOMSeries* scout = document.openFile(scoutFile);
    DICOMSeries* axial = document.openFile(axialFile);
    ASSERT_TRUE(scout && axial);
    // Opening a loose file does not attach a scout by itself; that takes the explicit search in
    // the next step.
    EXPECT_EQ(axial->getDICOMSeries()->GetScoutSeries(), nullptr);
    document.searchForScoutSeries(axial->getDICOMSeries());
    // The core keeps its own copy of the scout file it accepted.
    CDicomSeries* taken = axial->getDICOMSeries()->GetScoutSeries();
    ASSERT_NE(taken, nullptr);
    // The scout taken is a separate object, so it is recognised by the instance UID of its first
    // file and not by its address.
    EXPECT_EQ(taken->GetDicomFile(0)->GetSOPInstanceUID(),
              scout->getDICOMSeries()->GetDicomFile(0)->GetSOPInstanceUID());
    document.clear();
    theAppl.DeleteUnusedDicomDirs(CDicomSeries::GetOpenSeries());
}

TEST(DICOMDocumentTest, ActiveSeriesClosingAndTheKeptDirectories)
{
    auto disc = MakeSampleDisc();
    CDicomDir* dir = ReadSampleDir(disc->path());
    DICOMDocument document;
    Delegate delegate;
    document.setDelegate(&delegate);
    EXPECT_EQ(document.getSeries(), nullptr);
    document.undo(); // nothing to undo: nothing happens
    // Opened series take their index in this order: the scout is 0 and the axial series 1. Neither
    // becomes active just by being opened.
    DICOMSeries* scout = document.openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(dir, 0, 0, 0);
    DICOMSeries* axial = document.openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(dir, 0, 0, 1);
    ASSERT_TRUE(scout && axial);
    // From a DICOMDIR the axial series gets its scout as part of opening, with no call to
    // searchForScoutSeries as loose files need.
    EXPECT_NE(axial->getDICOMSeries()->GetScoutSeries(), nullptr);
    EXPECT_EQ(document.getStudyFrames(), 0u); // no active series yet

    // The result tells whether the index was already the active one: false here, where it changes
    // from -1 to 1, and true when 1 is set again below.
    EXPECT_FALSE(document.setActiveSeries(1));
    EXPECT_EQ(delegate.sliderUpdates, 1);
    EXPECT_EQ(delegate.paneRedraws, 1);
    EXPECT_TRUE(document.isTheActiveSeries(axial));
    // The count covers the whole study of the active series: 64 axial frames and the scout's
    // single one.
    EXPECT_EQ(document.getStudyFrames(), 65u);
    // The same index again: no slider update, the pane still redraws; on the MPR tab the
    // reconstructions are built behind the wait window.
    NSMacTestDriver driver;
    int sessions = 0;
    // Counts the wait windows, so the test sees whether reconstructions were built and not just
    // that the tab was set.
    driver.onSession = [&](QWidget*) { ++sessions; };
    delegate.tab = 2;
    EXPECT_TRUE(document.setActiveSeries(1));
    EXPECT_EQ(delegate.sliderUpdates, 1);
    EXPECT_EQ(delegate.paneRedraws, 2);
    EXPECT_EQ(sessions, 1);
    // Repeating the active index is therefore not a complete no-op: the tab has changed since, and
    // the missing reconstructions are built now.
    EXPECT_NE(axial->getDICOMSeries()->GetXZSeries(), nullptr);
    // A one-frame series on the MPR tab builds nothing.
    EXPECT_FALSE(document.setActiveSeries(0));
    EXPECT_EQ(sessions, 1);

    // Closing the active first series leaves none active while the other stays open.
    document.closeSeries(scout);
    // The axial series has moved from index 1 to 0, the place of the closed one. The active index
    // must become -1, or the document would switch to another series without being asked.
    EXPECT_EQ(document.getActiveSeries(), -1);
    EXPECT_EQ(document.getSeries(), nullptr);
    EXPECT_EQ(document.getSeriesCount(), 1u);
    // The number is that of the whole program, so it relies on earlier tests having released their
    // directories.
    EXPECT_EQ(theAppl.GetDicomDirCount(), 1u); // the axial series still uses the directory
    // The identifier still finds the series after its index has shifted, which a remembered index
    // of 1 would not.
    document.setActiveSeriesFromID(axial->getSeriesID());
    EXPECT_EQ(document.getSeries(), axial);
    document.clear();
    EXPECT_EQ(document.getSeriesCount(), 0u);
    EXPECT_EQ(document.getActiveSeries(), -1);
    // Clearing the document released its last series, and with it the directory, without a
    // separate call to DeleteUnusedDicomDirs.
    EXPECT_EQ(theAppl.GetDicomDirCount(), 0u);
}

TEST(DICOMDocumentTest, EveryFrameAllowsTheWidestWindowRangeOfAnyFrame)
{
    QTemporaryDir dir;
    // Frames of different value ranges get different window limits from the core.
    const QString path =
        WriteImage(dir, QStringLiteral("frames.dcm"),
                   {QStringLiteral("frames=4"), QStringLiteral("rows=32"), QStringLiteral("cols=32")});
    // The file is first opened through the wrapper alone, without a document, to read the limits
    // each frame has from the core before the document evens them out.
    DICOMSeries raw;
    ASSERT_TRUE(raw.openFile(path));
    CDicomSeries* plain = raw.getDICOMSeries();
    ASSERT_EQ(plain->GetFrameCount(), 4u);
    // Each limit starts at the opposite end of the int range, so the first frame replaces it
    // whatever its values, negative ones included.
    int maxCenter = INT_MIN, minCenter = INT_MAX, maxWidth = INT_MIN, minWidth = INT_MAX;
    std::set<int> centres;
    for (unsigned long i = 0; i < 4; ++i)
    {
        CDicomFrame* frame = plain->GetFrame(i);
        maxCenter = std::max(maxCenter, frame->GetMaxCenter());
        minCenter = std::min(minCenter, frame->GetMinCenter());
        maxWidth = std::max(maxWidth, frame->GetMaxWidth());
        minWidth = std::min(minWidth, frame->GetMinWidth());
        centres.insert(frame->GetMaxCenter());
    }
    // Makes sure the fixture is a real test: if all frames had the same maximum centre from the
    // start, the comparison below could pass with the limits left alone.
    EXPECT_GT(centres.size(), 1u);
    raw.clear();
    DICOMDocument document;
    DICOMSeries* opened = document.openFile(path);
    ASSERT_NE(opened, nullptr);
    // Every frame must carry the extremes over all four, the lowest minimum and the highest
    // maximum, so a window set on one frame stays within the limits when another is shown.
    for (unsigned long i = 0; i < 4; ++i)
    {
        CDicomFrame* frame = opened->getDICOMSeries()->GetFrame(i);
        EXPECT_EQ(frame->GetMaxCenter(), maxCenter) << i;
        EXPECT_EQ(frame->GetMinCenter(), minCenter) << i;
        EXPECT_EQ(frame->GetMaxWidth(), maxWidth) << i;
        EXPECT_EQ(frame->GetMinWidth(), minWidth) << i;
    }
}
