// The Image menu through its items: frame steps with and without frame synchronisation, the geometry
// commands against numpy's transforms of pydicom's pixels, measurement units that need pixel spacing,
// Replace Image fitting a picture into a multi-frame file's frame, and the palette window listing every
// entry of pydicom's colour table.
#include "ImageCommandsTestSupport.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "FrameExport.h"
#include "MCImage.h"
#include "NSCanvasSize.h"
#include "NSTagImageSize.h"
#include "NSTextField.h"
#include "NSMenu.h"
#include "NSShowHideFrames.h"
#include "NSTableView.h"
#include "NSViewPalette.h"
#include "NSViewSeries.h"
#include "TablePalette.h"
#include "ViewerTestSupport.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTemporaryDir>

using namespace imagetest;

namespace
{
// Sends the action by its selector name through a temporary menu item, as a click in the menu
// would. True means the action found a receiver, not that the command changed anything: the unit
// commands in UnitsNeedWhatTheyMeasure return true even when they leave the unit alone.
bool Send(const char* action, NSInteger tag = 0)
{
    NSMenuItem item(QStringLiteral("item"), QString::fromLatin1(action));
    item.setTag(tag);
    return item.sendAction();
}

// Row by row from the top.
std::vector<int> Pixels(MCImage* image)
{
    // The order matches numpy's flatten, so the vector compares directly with the script's list:
    // pixel (x, y) has index y * width + x. A null image gives an empty vector. The grey value v
    // is kept; r, g and b are read and dropped.
    std::vector<int> values;
    if (!image) return values;
    for (int y = 0; y < int(image->GetHeight()); ++y)
        for (int x = 0; x < int(image->GetWidth()); ++x)
        {
            int v = 0;
            unsigned char r = 0, g = 0, b = 0;
            image->GetPixelValue(x, y, v, r, g, b);
            values.push_back(v);
        }
    return values;
}

std::vector<int> Numbers(const std::string& json)
{
    std::vector<int> values;
    for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray::fromStdString(json)).array())
        values.push_back(v.toInt());
    return values;
}

// The button can be null, in which case an empty string comes back and the text comparisons fail
// without a crash.
QString ButtonText(AppDelegate& app)
{
    return app.buttonActiveFrame ? app.buttonActiveFrame->text() : QString();
}
} // namespace

TEST(AppImageMenu, FrameStepsStopAtTheEndsAndMoveSynchronisedSeries)
{
    QTemporaryDir dir;
    const QString a = WriteImage(dir, QStringLiteral("a.dcm"),
                                 {QStringLiteral("frames=5"), QStringLiteral("series=1.2.3.4.1")});
    const QString b = WriteImage(dir, QStringLiteral("b.dcm"),
                                 {QStringLiteral("frames=4"), QStringLiteral("series=1.2.3.4.2")});
    Launched shell;
    AppDelegate& app = shell.delegate;
    // The file a is opened last so that it is the active series and receives the menu commands; b
    // stays open beside it. The different series UIDs above make them two separate series.
    CDicomSeries* other = OpenActive(app, b);
    CDicomSeries* active = OpenActive(app, a);
    ASSERT_TRUE(active->HasTheSameOrientation(*other));
    // Frame 2 differs from the active series' position, so the later steps show whether b moves by
    // a step of its own or merely copies the active index.
    other->SetActiveFrame(2);

    EXPECT_TRUE(Send("onMenuImageViewLastImage:"));
    EXPECT_EQ(active->GetActiveFrame(), 4);
    EXPECT_TRUE(Send("onMenuImageViewNextImage:"));
    // Five frames have indices 0 to 4. Next on the last one is still a handled command but neither
    // wraps to 0 nor runs past 4.
    EXPECT_EQ(active->GetActiveFrame(), 4);
    EXPECT_EQ(ButtonText(app), QStringLiteral("Active Frame: 4"));
    EXPECT_EQ(other->GetActiveFrame(), 2);

    // Synchronised: each series steps from where it stands.
    app.getSeriesView()->setSynchronizedSeriesFrames(true);
    EXPECT_TRUE(Send("onMenuImageViewPreviousImage:"));
    // Previous takes a from 4 to 3 and b from 2 to 1. Copying the active index would have put b at
    // 3, its own last frame.
    EXPECT_EQ(active->GetActiveFrame(), 3);
    EXPECT_EQ(other->GetActiveFrame(), 1);
    EXPECT_TRUE(Send("onMenuImageViewFirstImage:"));
    EXPECT_EQ(active->GetActiveFrame(), 0);
    EXPECT_EQ(other->GetActiveFrame(), 0);
    EXPECT_EQ(ButtonText(app), QStringLiteral("Active Frame: 0"));
}

TEST(AppImageMenu, GeometryCommandsGiveNumpysTransformsOfTheFrames)
{
    QTemporaryDir dir;
    const QString path =
        WriteImage(dir, QStringLiteral("g.dcm"),
                   {QStringLiteral("rows=4"), QStringLiteral("cols=6"), QStringLiteral("frames=3")});
    struct Case
    {
        const char* action;
        const char* numpy; // of the frames array f (frames, rows, columns); the first frame is compared
    };
    // np.rot90 turns anticlockwise for a positive count, so rotate left is 1 and rotate right is
    // -1. Reversing the frame order puts the last of the three frames first, which is why that
    // case expects f[-1] in frame 0.
    const Case cases[] = {
        {"onMenuImageRotateLeft:", "np.rot90(f[0], 1)"},
        {"onMenuImageRotateRight:", "np.rot90(f[0], -1)"},
        {"onMenuImageRotate180:", "np.rot90(f[0], 2)"},
        {"onMenuImageFlipHorizontal:", "f[0][:, ::-1]"},
        {"onMenuImageFlipVertical:", "f[0][::-1, :]"},
        {"onMenuImageInvertFrameOrder:", "f[-1]"},
    };
    for (const Case& c : cases)
    {
        const std::vector<int> expected = Numbers(RunPython(
            std::string("import sys, json, numpy as np, pydicom\nf = pydicom.dcmread(sys.argv[1]).pixel_array\n"
                        "print(json.dumps([int(v) for v in (") +
                c.numpy + ").flatten()]))",
            path));
        // A new shell for each case, so that a transform starts from the file's pixels and not
        // from the result of the case before.
        Launched shell;
        CDicomSeries* series = OpenActive(shell.delegate, path);
        series->SetActiveFrame(0);
        ASSERT_TRUE(Send(c.action)) << c.action;
        MCImage* image = series->GetFrame(0)->GetImage();
        ASSERT_NE(image, nullptr);
        // Quarter turns swap the sides of the image, 6 wide and 4 high, giving width 4. The action
        // for 180 degrees also contains "Rotate" but keeps the width of 6, so it is excluded by
        // its number.
        const bool turned = std::string(c.action).find("Rotate") != std::string::npos &&
                            std::string(c.action).find("180") == std::string::npos;
        EXPECT_EQ(image->GetWidth(), turned ? 4u : 6u) << c.action;
        EXPECT_EQ(Pixels(image), expected) << c.action;
    }
}

TEST(AppImageMenu, ImageAndCanvasSizeDialogsResizeEveryFrameAndCancelKeepsThem)
{
    QTemporaryDir dir;
    const QString path =
        WriteImage(dir, QStringLiteral("s.dcm"),
                   {QStringLiteral("rows=8"), QStringLiteral("cols=12"), QStringLiteral("frames=2")});
    Launched shell;
    CDicomSeries* series = OpenActive(shell.delegate, path);
    ASSERT_NE(series, nullptr);
    // Cancel changes nothing.
    shell.driver.answerModal([](QWidget* window)
                             { dynamic_cast<NSTagImageSize*>(NSWindowController::controllerOfWindow(window))->onButtonCancel(); });
    EXPECT_TRUE(Send("onMenuImageImageSize:"));
    EXPECT_EQ(series->GetFrame(1)->GetImage()->GetWidth(), 12u);

    shell.driver.answerModal(
        [](QWidget* window)
        {
            auto* dialog = dynamic_cast<NSTagImageSize*>(NSWindowController::controllerOfWindow(window));
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->size.nCurrentWidth, 12u);
            EXPECT_EQ(dialog->maxSide, 65535u);
            // Width doubles from 12 to 24 while height halves from 8 to 4, so swapped fields or a
            // size forced back to the old proportions would show in the checks.
            dialog->outlet<NSTextField>("textFieldNewWidth")->setStringValue(QStringLiteral("24"));
            dialog->outlet<NSTextField>("textFieldNewHeight")->setStringValue(QStringLiteral("4"));
            dialog->onButtonOK();
        });
    EXPECT_TRUE(Send("onMenuImageImageSize:"));
    // Both frames are checked because the frames of a multi-frame DICOM file share one Rows and
    // Columns pair; resizing a single frame would leave the file inconsistent.
    for (unsigned long n : {0ul, 1ul})
    {
        EXPECT_EQ(series->GetFrame(n)->GetImage()->GetWidth(), 24u) << n;
        EXPECT_EQ(series->GetFrame(n)->GetImage()->GetHeight(), 4u) << n;
    }
    // A larger canvas for every frame.
    shell.driver.answerModal(
        [](QWidget* window)
        {
            auto* dialog = dynamic_cast<NSCanvasSize*>(NSWindowController::controllerOfWindow(window));
            ASSERT_NE(dialog, nullptr);
            dialog->onButtonPosition(5);
            dialog->outlet<NSTextField>("textFieldNewWidth")->setStringValue(QStringLiteral("30"));
            dialog->outlet<NSTextField>("textFieldNewHeight")->setStringValue(QStringLiteral("10"));
            dialog->buttonOK();
        });
    // The canvas step builds on the resize before it: it starts from 24 by 4 and must give exactly
    // the typed 30 by 10.
    EXPECT_TRUE(Send("onMenuImageCanvasSize:"));
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    MCImage* image = series->GetFrame(0)->GetImage();
    EXPECT_EQ(image->GetWidth(), 30u);
    EXPECT_EQ(image->GetHeight(), 10u);
}

TEST(AppImageMenu, HidingTheActiveFrameMakesTheFirstVisibleFrameActive)
{
    QTemporaryDir dir;
    const QString path = WriteImage(dir, QStringLiteral("h.dcm"), {QStringLiteral("frames=5")});
    Launched shell;
    CDicomSeries* series = OpenActive(shell.delegate, path);
    ASSERT_NE(series, nullptr);
    series->SetActiveFrame(4);
    shell.driver.answerModal(
        [](QWidget* window)
        {
            auto* dialog = dynamic_cast<NSShowHideFrames*>(NSWindowController::controllerOfWindow(window));
            ASSERT_NE(dialog, nullptr);
            // Table rows count from 0 like the frames, so rows 3 and 4 are the last two of the
            // five, including the active frame 4. The selection comes before Hide, which acts on
            // it.
            NSIndexSet rows{3, 4};
            dialog->outlet<NSTableView>("tableView")->selectRowIndexes_byExtendingSelection(rows, false);
            dialog->onButtonHide();
            dialog->onButtonOK();
        });
    EXPECT_TRUE(Send("onMenuImageShowHideFrames:"));
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    // The frame count covers the visible frames, 5 - 2 = 3, while the actual count still includes
    // the hidden ones. Code that walks over the frames has to choose the count it means.
    EXPECT_EQ(series->GetFrameCount(), 3u);
    EXPECT_EQ(series->GetActualFrameCount(), 5u);
    EXPECT_EQ(series->GetActiveFrame(), 0);
    EXPECT_EQ(ButtonText(shell.delegate), QStringLiteral("Active Frame: 0"));
}

TEST(AppImageMenu, UnitsNeedWhatTheyMeasure)
{
    QTemporaryDir dir;
    const QString plain = WriteImage(dir, QStringLiteral("plain.dcm"), {});
    // The escaped backslash is one backslash in the file, DICOM's separator between the row and
    // column spacing. The file gets pixel spacing here but no ultrasound regions.
    const QString spaced =
        WriteImage(dir, QStringLiteral("spaced.dcm"),
                   {QStringLiteral("spacing=0.5\\0.5"), QStringLiteral("series=1.2.3.4.9")});
    Launched shell;
    CDicomSeries* series = OpenActive(shell.delegate, plain);
    for (const char* action : {"onMenuImageMeasurementUnitsMillimeters:", "onMenuImageMeasurementUnitsCentimeters:",
                               "onMenuImageMeasurementUnitsUSRegionUnits:"})
    {
        EXPECT_TRUE(Send(action));
        // A refused unit leaves the series at 0, the value that the pixels command sets further
        // down.
        EXPECT_EQ(series->GetUnit(), 0) << action;
    }
    CDicomSeries* withSpacing = OpenActive(shell.delegate, spaced);
    EXPECT_TRUE(Send("onMenuImageMeasurementUnitsCentimeters:"));
    EXPECT_EQ(withSpacing->GetUnit(), 2);
    EXPECT_TRUE(Send("onMenuImageMeasurementUnitsUSRegionUnits:"));
    // A refusal keeps the unit in use, here 2 for centimetres, and does not fall back to pixels.
    // The spacing is enough for centimetres but says nothing about ultrasound regions.
    EXPECT_EQ(withSpacing->GetUnit(), 2);
    EXPECT_TRUE(Send("onMenuImageMeasurementUnitsPixels:"));
    EXPECT_EQ(withSpacing->GetUnit(), 0);
}

TEST(AppImageMenu, ReplaceImageFitsAMultiFrameFileAndKeepsASinglePicturesSize)
{
    QTemporaryDir dir;
    const QString multi =
        WriteImage(dir, QStringLiteral("multi.dcm"),
                   {QStringLiteral("rows=64"), QStringLiteral("cols=64"), QStringLiteral("frames=3")});
    const QString single =
        WriteImage(dir, QStringLiteral("single.dcm"), {QStringLiteral("series=1.2.3.4.8")});
    const QString wide = dir.filePath(QStringLiteral("wide.png"));
    QImage picture(128, 64, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(wide));
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    // The name ends in an allowed extension but the bytes are no PNG, so it is the reading that
    // fails and not the choice of file.
    ASSERT_TRUE(WriteFileBytes(broken, "not a picture"));

    Launched shell;
    AppDelegate& app = shell.delegate;
    CDicomSeries* series = OpenActive(app, multi);
    series->SetActiveFrame(1);
    // The panel's answer is queued before the command, which opens the panel and takes the answer
    // within the same call.
    shell.driver.panelAnswers.push_back(QStringList{wide});
    EXPECT_TRUE(Send("onMenuImageReplaceImage:"));
    ASSERT_EQ(shell.driver.panels.size(), 1u);
    EXPECT_TRUE(shell.driver.panels[0].open);
    EXPECT_EQ(shell.driver.panels[0].allowedFileTypes,
              (QStringList{"tif", "tiff", "jp2", "j2k", "jpg", "jpeg", "jpe", "png", "bmp"}));
    MCImage* image = series->GetFrame(1)->GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 64u);
    EXPECT_EQ(image->GetHeight(), 64u);
    // The colour picture is held at 16 bits here, because the frames of a multi-frame file share
    // one size and pixel format. The single-frame file further down takes over the picture's own
    // 128 by 64 and 24 bits.
    EXPECT_EQ(image->GetImageBitCount(), 16);
    // 128 × 64 scaled to 64 × 32, centred: rows 16 to 47 hold the picture.
    const std::vector<int> pixels = Pixels(image);
    // Column 32 is in the middle of a row, so y * 64 + 32 addresses it. The height scales to 32
    // and leaves (64 - 32) / 2 = 16 empty rows above and below; the pairs 15/16 and 47/48 are the
    // two edges.
    for (int y : {0, 15, 48, 63}) EXPECT_EQ(pixels[size_t(y * 64 + 32)], 0) << y;
    for (int y : {16, 32, 47}) EXPECT_GT(pixels[size_t(y * 64 + 32)], 0) << y;

    CDicomSeries* one = OpenActive(app, single);
    shell.driver.panelAnswers.push_back(QStringList{wide});
    EXPECT_TRUE(Send("onMenuImageReplaceImage:"));
    image = one->GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 128u);
    EXPECT_EQ(image->GetHeight(), 64u);
    EXPECT_EQ(image->GetImageBitCount(), 24);

    shell.driver.panelAnswers.push_back(QStringList{broken});
    EXPECT_TRUE(Send("onMenuImageReplaceImage:"));
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    EXPECT_EQ(shell.driver.alerts[0].messageText, QStringLiteral("The file could not be read"));
    EXPECT_EQ(one->GetImage()->GetWidth(), 128u);
}

TEST(AppImageMenu, ReplaceImageReadsOurSixteenBitTiffWithItsRescaleBeforeThePlatformLoader)
{
    QTemporaryDir dir;
    const QString ct = WriteImage(dir, QStringLiteral("ct.dcm"), {QStringLiteral("modality=CT")});
    std::vector<uint16_t> samples(12 * 6);
    // Values run from 0 to 7100 in steps of 100, within 16 bits and beyond the range of 8, so a
    // reader that cut samples to a byte would be noticed.
    for (size_t k = 0; k < samples.size(); ++k) samples[k] = uint16_t(100 * k);
    MCImage sixteen(reinterpret_cast<unsigned char*>(samples.data()), 12, 6, 16, false, 0, 0, 3000, 6000);
    const QString tiff16 = dir.filePath(QStringLiteral("our.TIFF"));
    ASSERT_TRUE(WriteTiff16Image(CStringA(tiff16.toUtf8().constData()), &sixteen, 65535, 65535, 1, -1024));
    // An 8-bit colour TIFF is not ours: the platform loader reads it.
    const QString colour = dir.filePath(QStringLiteral("colour.tif"));
    QImage picture(10, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(colour, "TIFF"));

    Launched shell;
    CDicomSeries* series = OpenActive(shell.delegate, ct);
    ASSERT_NE(series, nullptr);
    shell.driver.panelAnswers.push_back(QStringList{tiff16});
    EXPECT_TRUE(Send("onMenuImageReplaceImage:"));
    MCImage* image = series->GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetImageBitCount(), 16);
    EXPECT_EQ(image->GetWidth(), 12u);
    // Index 13 is row 1, column 1 of the 12-wide image, stored as 13 * 100 = 1300. The pixels stay
    // as stored; applying the intercept would have given 1300 - 1024 = 276.
    EXPECT_EQ(Pixels(image)[13], 1300);
    CDicomFile* file = series->GetDicomFile();
    EXPECT_EQ(file->GetRescaleSlope(0), 1.0);
    EXPECT_EQ(file->GetRescaleIntercept(0), -1024.0);

    shell.driver.panelAnswers.push_back(QStringList{colour});
    EXPECT_TRUE(Send("onMenuImageReplaceImage:"));
    image = series->GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetImageBitCount(), 24);
    EXPECT_EQ(image->GetWidth(), 10u);
    EXPECT_TRUE(shell.driver.alerts.empty());
}

TEST(AppImageMenu, PaletteWindowListsEveryEntryOfTheColourTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p16.dcm"));
    // The fixture script writes the file and returns its colour table as JSON, one array of red,
    // green and blue per entry: the reference for what the window lists.
    const std::string lut = Fixture({QStringLiteral("palette16"), path, QStringLiteral("4096")});
    const QJsonArray expected = QJsonDocument::fromJson(QByteArray::fromStdString(lut)).array();
    ASSERT_EQ(expected.size(), 4096);

    Launched shell;
    OpenActive(shell.delegate, path);
    int rows = -1;
    bool same = true;
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            auto* panel = dynamic_cast<NSViewPalette*>(NSWindowController::controllerOfWindow(window));
            ASSERT_NE(panel, nullptr);
            TablePalette* table = panel->tablePalette();
            rows = table->rowCount();
            for (int k = 0; k < rows && k < expected.size(); ++k)
            {
                const QJsonArray rgb = expected[k].toArray();
                const QStringList got{table->tableView_objectValueForTableColumn_row(QStringLiteral("Red"), k).trimmed(),
                                      table->tableView_objectValueForTableColumn_row(QStringLiteral("Green"), k).trimmed(),
                                      table->tableView_objectValueForTableColumn_row(QStringLiteral("Blue"), k).trimmed()};
                const QStringList want{QString::number(rgb[0].toInt()), QString::number(rgb[1].toInt()),
                                       QString::number(rgb[2].toInt())};
                // The flag lets the first mismatch through and silences the rest; a shifted table
                // would otherwise print thousands of failures.
                if (got != want && same)
                {
                    same = false;
                    ADD_FAILURE() << "entry " << k << ": " << got.join(',').toStdString() << " vs "
                                  << want.join(',').toStdString();
                }
            }
            panel->onButtonOK();
        });
    EXPECT_TRUE(Send("onMenuImageViewPalette:"));
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_EQ(rows, 4096);

    // An 8-bit palette image shows its 256 entries whether its count field holds entries or bytes.
    std::vector<tagINVRGBQUAD> colours(256);
    // Red rises and blue falls with the index, so an entry identifies itself: entry 200 is red 200
    // and blue 255 - 200 = 55. A shift or swapped channels would change those numbers.
    for (int k = 0; k < 256; ++k) colours[size_t(k)] = {uint8_t(k), 0, uint8_t(255 - k), 0};
    MCImage bytes(nullptr, 4, 4, 8, false, 0, 255, 128, 256), entries(nullptr, 4, 4, 8, false, 0, 255, 128, 256);
    ASSERT_NE(bytes.GetImage(), nullptr);
    // The copy fills the palette and leaves the count field as the constructor set it, while the
    // other image has the field overwritten with 256 entries. The inequality below makes sure the
    // two really differ, or the loop would test one case twice.
    std::copy(colours.begin(), colours.end(), bytes.GetImagePalette());
    ASSERT_TRUE(entries.SetPalette(colours.data(), 256));
    reinterpret_cast<_MIMAGEHEADER*>(entries.GetImage())->nPaletteSize = 256;
    EXPECT_NE(bytes.GetPaletteSize(), entries.GetPaletteSize());
    for (MCImage* image : {&bytes, &entries})
    {
        ASSERT_TRUE(image->IsPaletteColor());
        const std::vector<tagINVRGBQUAD> shown = AppDelegate::paletteEntriesOf(*image);
        ASSERT_EQ(shown.size(), 256u);
        EXPECT_EQ(shown[200].rgbRed, 200);
        EXPECT_EQ(shown[200].rgbBlue, 55);
    }
    // A 16-bit grey image has no palette, and the result is an empty list, not a grey ramp made up
    // for it.
    MCImage grey(nullptr, 4, 4, 16, false, 0, 4095, 2048, 4096);
    EXPECT_TRUE(AppDelegate::paletteEntriesOf(grey).empty());
}
