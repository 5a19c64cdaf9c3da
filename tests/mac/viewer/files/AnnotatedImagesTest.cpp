// Annotations made lasting: overlay planes read back by DCMTK and pydicom, burn-in into the frame's
// pixels with one undo step on every frame, the range rules and the pasteboard copy.
#include "AnnotatedImages.h"
#include "CAnnotation.h"
#include "CDicomFrame.h"
#include "DICOMSeries.h"
#include "DicomImage.h"
#include "FilesTestSupport.h"
#include "NSApplication.h"
#include "NSImage.h"
#include "NSMacTestDriver.h"
#include "NSPasteboard.h"
#include "NSSelectAnnotations.h"
#include "NSUserOptions.h"

#include <QPushButton>
#include <QTemporaryDir>

namespace
{
std::unique_ptr<DICOMSeries> Open(const QString& path)
{
    DicomImage::installImageBridge();
    NSUserOptions::installFrontEndServices();
    return std::make_unique<DICOMSeries>(ReadSeries({path}).release());
}

// Only arrows and texts are chosen, so nothing but the drawn shapes reaches the picture.
void ChooseShapesOnly()
{
    for (bool& choice : g_arSelectAnnotations) choice = false;
    g_arSelectAnnotations[1] = true;
}

void AnswerOK(NSMacTestDriver& driver, int times = 1)
{
    for (int i = 0; i < times; ++i)
        driver.answerModal([](QWidget* window) { window->findChild<QPushButton*>("buttonOK")->click(); });
}

// The overlay elements of the saved file as pydicom reads them, and whether its overlay_array equals
// the mask of the picture (pixels whose grey is at least a third of the brightest), saved beside it as raw
// RGB bytes.
const char* kOverlay = R"(
import sys, json, numpy, pydicom
dcm, raw = sys.argv[1].split('|')
d = pydicom.dcmread(dcm)
if (0x6000, 0x3000) not in d:
    print(json.dumps(None)); sys.exit()
grey = None
if raw:
    rgb = numpy.fromfile(raw, dtype=numpy.uint8).reshape(d.Rows, d.Columns, 3).astype(float)
    grey = numpy.minimum(numpy.floor(0.299 * rgb[..., 0] + 0.587 * rgb[..., 1] + 0.114 * rgb[..., 2] + 0.5), 255)
plane = d.overlay_array(0x6000)
same = None
if grey is not None:
    mask = grey >= grey.max() // 3
    same = bool((plane.astype(bool) == mask).all()) and mask.any() and not mask.all()
print(json.dumps([int(d[0x6000, 0x0010].value), int(d[0x6000, 0x0011].value), int(d[0x6000, 0x0051].value),
                  d[0x6000, 0x0040].value, list(d[0x6000, 0x0050].value), same]))
)";
} // namespace

TEST(AnnotatedImagesTest, OverlayPlanesHoldTheDrawnShapesAtTheirSize)
{
    MacHomeScope home;
    for (const int side : {512, 511})
    {
        SCOPED_TRACE(side);
        QTemporaryDir dir;
        const QString path = dir.filePath("CT.dcm"), saved = dir.filePath("saved.dcm"), png = dir.filePath("p.rgb");
        WriteImage(path, {QStringLiteral("rows=%1").arg(side), QStringLiteral("cols=%1").arg(side), "modality=CT"});
        auto wrapper = Open(path);
        CDicomSeries* series = wrapper->getDICOMSeries();
        series->GetFrame(0ul)->CreateArrowAnnotation(CPoint(40, 300), CPoint(400, 60));
        ChooseShapesOnly();
        // The picture the command draws, kept for the oracle.
        {
            std::unique_ptr<NSImage> picture(wrapper->getPictureOfFrame_empty(0, true));
            wrapper->drawChosenAnnotationsOfFrame_onImage(0, picture.get(), true);
            const QImage rgb = picture->CGImage().convertToFormat(QImage::Format_RGB888);
            QByteArray bytes;
            for (int y = 0; y < rgb.height(); ++y)
                bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
            Overwrite(png, bytes);
        }
        NSMacTestDriver driver;
        AnswerOK(driver);
        AnnotatedImages::createOverlayLayerFromAnnotations(wrapper.get());
        EXPECT_TRUE(driver.alerts.empty());
        EXPECT_EQ(driver.unansweredModals, 0);
        ASSERT_TRUE(series->GetDicomFile()->WriteFile(CStringA(saved.toUtf8().constData())));
        QProcess dump;
        dump.start("dcmdump", {"+P", "6000,3000", saved});
        dump.waitForFinished(30000);
        const QString line = QString::fromUtf8(dump.readAllStandardOutput());
        // 261121 bits take 32641 bytes, written padded to an even 32642.
        EXPECT_TRUE(line.contains(side == 512 ? "# 32768," : "# 32642,")) << line.toStdString();
        EXPECT_EQ(RunPython(kOverlay, saved + "|" + png),
                  QStringLiteral("[%1, %1, 1, \"G\", [1, 1], true]").arg(side).toStdString());
        // One undo step on the frame: undoing takes the plane back out of the header.
        EXPECT_TRUE(series->GetFrame(0ul)->CanUndo());
    }
}

TEST(AnnotatedImagesTest, AnEmptyPictureAddsNoPlaneAndRangesWarnOfSharedFiles)
{
    MacHomeScope home;
    QTemporaryDir dir;
    const QString one = dir.filePath("ONE.dcm"), cine = dir.filePath("CINE.dcm");
    WriteImage(one, {"rows=64", "cols=64"});
    WriteImage(cine, {"rows=64", "cols=64", "frames=4"});
    ChooseShapesOnly();
    {
        auto wrapper = Open(one);
        NSMacTestDriver driver;
        AnswerOK(driver);
        AnnotatedImages::createOverlayLayerFromAnnotations(wrapper.get());
        ASSERT_EQ(driver.alerts.size(), 1u);
        EXPECT_EQ(driver.alerts[0].messageText, "Nothing is drawn on the frame: no overlay was created.");
        const QString saved = dir.filePath("one-saved.dcm");
        ASSERT_TRUE(wrapper->getDICOMSeries()->GetDicomFile()->WriteFile(CStringA(saved.toUtf8().constData())));
        EXPECT_EQ(RunPython("import sys, pydicom\nprint(any(e.tag.group == 0x6000 for e in pydicom.dcmread(sys.argv[1])))",
                            saved),
                  "False");
        EXPECT_FALSE(wrapper->getDICOMSeries()->GetFrame(0ul)->CanUndo());
    }
    auto wrapper = Open(cine);
    CDicomSeries* series = wrapper->getDICOMSeries();
    ASSERT_EQ(series->GetFrameCount(), 4u);
    for (unsigned long f = 1; f <= 2; ++f) series->GetFrame(f)->CreateArrowAnnotation(CPoint(5, 30), CPoint(50, 10));
    SetApplyProcessingToRange(true);
    series->SetFrameRangeFrom(1);
    series->SetFrameRangeTo(2);
    NSMacTestDriver driver;
    // The active frame outside the range changes nothing.
    series->SetActiveFrame(3);
    AnswerOK(driver, 2);
    AnnotatedImages::createOverlayLayerFromAnnotations(wrapper.get());
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, "This frame is out of frame range.");
    series->SetActiveFrame(1);
    AnnotatedImages::createOverlayLayerFromAnnotations(wrapper.get());
    SetApplyProcessingToRange(false);
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_TRUE(driver.alerts[1].messageText.contains("keeps only the overlay of the last of them"));
    const QString saved = dir.filePath("cine-saved.dcm");
    ASSERT_TRUE(series->GetDicomFile()->WriteFile(CStringA(saved.toUtf8().constData())));
    // The plane kept names the last processed frame: the third of the file.
    EXPECT_EQ(RunPython(kOverlay, saved + "|"), "[64, 64, 3, \"G\", [1, 1], null]");
    // Every frame advanced by one step, the unprocessed ones too.
    for (unsigned long f = 0; f < 4; ++f) EXPECT_TRUE(series->GetFrame(f)->CanUndo()) << f;
}

TEST(AnnotatedImagesTest, BurnInChangesTheFramesPixelsAndOneUndoTakesItBack)
{
    MacHomeScope home;
    QTemporaryDir dir;
    const QString path = dir.filePath("CT.dcm");
    WriteImage(path, {"rows=64", "cols=64", "bits=8"});
    auto wrapper = Open(path);
    CDicomSeries* series = wrapper->getDICOMSeries();
    series->GetFrame(0ul)->CreateArrowAnnotation(CPoint(5, 30), CPoint(50, 10));
    ChooseShapesOnly();
    auto pixels = [&]
    {
        MCImage* image = series->GetImage(0ul);
        return QByteArray(reinterpret_cast<const char*>(image->GetImageBits()),
                          int(image->GetWidth() * image->GetHeight() * (image->GetImageBitCount() / 8)));
    };
    const QByteArray before = pixels();
    NSMacTestDriver driver;
    AnswerOK(driver);
    AnnotatedImages::writeAnnotationsOnImage(wrapper.get());
    EXPECT_TRUE(driver.alerts.empty());
    EXPECT_NE(pixels(), before);
    ASSERT_TRUE(series->GetFrame(0ul)->CanUndo());
    series->GetFrame(0ul)->Undo();
    EXPECT_EQ(pixels(), before);

    // Cancel in the panel changes nothing.
    driver.answerModal([](QWidget* window) { window->findChild<QPushButton*>("buttonCancel")->click(); });
    AnnotatedImages::writeAnnotationsOnImage(wrapper.get());
    EXPECT_EQ(pixels(), before);

    // The copy goes to the pasteboard at the frame's size.
    AnswerOK(driver);
    EXPECT_TRUE(AnnotatedImages::copyAnnotatedImage(wrapper.get()));
    EXPECT_EQ(NSPasteboard::generalPasteboard().image().size(), QSize(64, 64));
    for (bool& choice : g_arSelectAnnotations) choice = true;
}
