// The pictures the built bundle carries, as the views draw them: the placeholders of structured reports,
// PDFs and frames without a picture, the padlock of a protected series none of whose files opens, and
// the thumbnail pane's items of series without pictures. Real pixels, offscreen.
#include "Application.h"
#include "CDicomDirSeries.h"
#include "CDicomSeries.h"
#include "DICOMDIRThread.h"
#include "FramesViewTestSupport.h"
#include "NSViewPane.h"
#include "PasswordContainer.h"

#include <QColor>
#include <QFileInfo>
#include <QProcess>

namespace
{
const QString kBundle = QStringLiteral(QM_PELLUCOR_BUNDLE);
const QString kPydicomFiles = QStringLiteral("/usr/lib/python3/dist-packages/pydicom/data/test_files/");

// The bundle the build filled, as the main bundle, for as long as the object lives.
class InstalledBundle
{
  public:
    InstalledBundle() { NSBundle::setMainBundlePath(kBundle); }
    ~InstalledBundle() { NSBundle::setMainBundlePath(QString()); }
};

// The picture as committed in the sources.
QImage SourcePicture(const QString& name)
{
    return QImage(QStringLiteral(QM_SOURCE_DIR "/resources/mac/images/") + name + QStringLiteral(".png"))
        .convertToFormat(QImage::Format_ARGB32);
}

// Every placeholder is one flat colour in its middle, so a drawing of it at any scale shows that colour
// at the centre of where it was drawn.
QColor CentreOf(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

QColor CentreOf(const QImage& shot, const CRect& r)
{
    return shot.pixelColor((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

::testing::AssertionResult SameColour(const QColor& drawn, const QColor& picture)
{
    const int d = std::max({std::abs(drawn.red() - picture.red()), std::abs(drawn.green() - picture.green()),
                            std::abs(drawn.blue() - picture.blue())});
    if (d <= 8) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "drawn " << drawn.name().toStdString() << ", picture " << picture.name().toStdString();
}

QString MakePdf(QTemporaryDir& dir)
{
    const QString pdf = dir.filePath(QStringLiteral("a.pdf"));
    QFile f(pdf);
    if (!f.open(QIODevice::WriteOnly)) return QString();
    f.write("%PDF-1.4\n%%EOF\n");
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdf2dcm"), {pdf, dir.filePath(QStringLiteral("pdf.dcm"))});
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? dir.filePath(QStringLiteral("pdf.dcm")) : QString();
}
} // namespace

TEST(BundlePictures, TheBuildInstallsEveryPictureAtBothScales)
{
    for (const char* name :
         {"stop_image", "sr_image", "pdf_image", "no_image", "lock", "text_icon", "stop", "denied"})
    {
        const QString file = kBundle + QStringLiteral("/Contents/Resources/") + QString::fromLatin1(name);
        const QImage one(file + QStringLiteral(".png")), two(file + QStringLiteral("@2x.png"));
        ASSERT_FALSE(one.isNull()) << name;
        ASSERT_FALSE(two.isNull()) << name;
        EXPECT_EQ(two.size(), one.size() * 2) << name;
    }
}

TEST(BundlePictures, TilesOfObjectsWithoutAPictureDrawTheirPlaceholder)
{
    InstalledBundle bundle;
    QTemporaryDir dir;
    const QString pdf = MakePdf(dir);
    ASSERT_FALSE(pdf.isEmpty()) << "pdf2dcm failed";
    // pydicom's structured report, DCMTK's PDF, and an RT plan: a file without pixel data that is
    // neither report nor document.
    const struct
    {
        QString file;
        const char* picture;
    } cases[] = {
        {kPydicomFiles + QStringLiteral("test-SR.dcm"), "sr_image"},
        {pdf, "pdf_image"},
        {kPydicomFiles + QStringLiteral("rtplan.dcm"), "stop_image"},
    };
    for (const auto& c : cases)
    {
        if (!QFileInfo::exists(c.file)) GTEST_SKIP() << "pydicom's test files are missing";
        TestShell shell;
        ASSERT_TRUE(shell.open(c.file)) << c.file.toStdString();
        NSViewFrames view;
        LayOut(view, 400, 300);
        const QImage shot = view.grab().toImage();
        EXPECT_TRUE(SameColour(CentreOf(shot, view.getTile(0)->GetDestRect()),
                               CentreOf(SourcePicture(QString::fromLatin1(c.picture)))))
            << c.picture;
        shell.document.clear();
    }
}

TEST(BundlePictures, APdfSeriesIsListedInTheThumbnailPaneWithItsOwnIcon)
{
    InstalledBundle bundle;
    TestShell shell;
    QTemporaryDir dir;
    const QString pdf = MakePdf(dir);
    ASSERT_FALSE(pdf.isEmpty()) << "pdf2dcm failed";
    ASSERT_NE(shell.document.openFile(pdf), nullptr);
    NSViewPane pane;
    pane.resize(120, 400);
    pane.updateContents(nullptr);
    ASSERT_EQ(pane.getTileCount(), 1u);
    EXPECT_EQ(pane.frameLineOfItem(0), QStringLiteral("Encapsulated PDF"));
    // The picture fills the item's square, 3 points in from its frame.
    const QImage shot = pane.grab().toImage();
    const CRect square(3, 3, 120 - 3, 120 - 3);
    // Its own red badge, not the blue one of reports and other documents without pictures.
    EXPECT_TRUE(SameColour(CentreOf(shot, square), CentreOf(SourcePicture(QStringLiteral("pdf_icon")))));
    EXPECT_FALSE(SameColour(CentreOf(shot, square), CentreOf(SourcePicture(QStringLiteral("text_icon")))));
    shell.document.clear();
}

TEST(BundlePictures, AProtectedSeriesOpenedWithoutItsPasswordShowsThePadlock)
{
    InstalledBundle bundle;
    // The sample disc with its first series' file protected after the DICOMDIR was written.
    auto disc = MakeSampleDisc();
    const CStringA folder((disc->path() + QLatin1Char('/')).toUtf8().constData());
    {
        CDicomDir probe;
        ASSERT_TRUE(probe.CreateFromDICOMDIR(folder, "DICOMDIR"));
        CDicomDirSeries* first = probe.GetSeries(0, 0, 0);
        ASSERT_NE(first, nullptr);
        for (unsigned long i = 0; i < first->GetFileCount(); ++i)
        {
            const CStringA file = CDicomSeries::GetRecordFilePath(first, first->GetPath(), i);
            ASSERT_TRUE(EncryptFile(file.GetString(), file.GetString(), "file key"));
        }
    }
    CDicomDir* dir = theAppl.CreateDicomDir();
    ASSERT_TRUE(dir->CreateFromDICOMDIR(folder, "DICOMDIR"));
    ASSERT_TRUE(dir->HasEncryptedSeries());
    TestShell shell;
    CDICOMDIRThread loader;
    ASSERT_GT(CDICOMDIRThread::AddSeriesOfDICOMDIR(dir, shell.document), 0u);
    // No password: no file of the series opens.
    loader.LoadAll({});
    DICOMSeries* locked = shell.document.getSeries(uint64_t(0));
    ASSERT_NE(locked, nullptr);
    ASSERT_EQ(locked->getDICOMSeries()->GetDicomFileCount(), 0u);
    ASSERT_TRUE(locked->isProtectedWithoutFiles());
    const QColor padlock = CentreOf(SourcePicture(QStringLiteral("lock")));

    NSViewPane pane;
    pane.resize(120, 4000);
    pane.updateContents(nullptr);
    ASSERT_GE(pane.getTileCount(), 1u);
    EXPECT_EQ(pane.frameLineOfItem(0), QStringLiteral("Password protected"));
    const QImage item = pane.grab().toImage();
    EXPECT_TRUE(SameColour(CentreOf(item, CRect(3, 3, 117, 117)), padlock));

    shell.document.setActiveSeries(0);
    NSViewFrames view;
    LayOut(view, 400, 300);
    ASSERT_NE(view.getTile(0), nullptr);
    const QImage tile = view.grab().toImage();
    EXPECT_TRUE(SameColour(CentreOf(tile, view.getTile(0)->GetDestRect()), padlock));
    shell.document.clear();
    theAppl.DeleteUnusedDicomDirs(CDicomSeries::GetOpenSeries());
}
