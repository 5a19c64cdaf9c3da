// The DICOM-to-image window on fixture files: names, scale and canvas read back by ffprobe and Pillow,
// the overwrite question per frame, HTML reports with and without anonymising, and failed writes.
#include "BatchTestSupport.h"
#include "CDicomFile.h"
#include "DicomImageConversion.h"
#include "MacTestSupport.h"
#include "NSBatchConvertDICOMToImage.h"
#include "NSComboBox.h"
#include "NSMacTestDriver.h"
#include "NSTextField.h"

#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <array>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
// "WIDTHxHEIGHT" of a picture as ffprobe reads it.
std::string ProbeSize(const std::string& path)
{
    // The csv writer with x as separator and p=0 prints the bare "256x128", without a section
    // name, so the result compares directly with the expected text. A failed probe is recorded
    // here and the caller still gets whatever was printed.
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
             QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=width,height"),
             QStringLiteral("-of"), QStringLiteral("csv=s=x:p=0"), QString::fromStdString(path)});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().trimmed().toStdString();
}

// The page as a browser reads its text: Python's HTML parser resolves the character references.
std::string PageText(const std::string& path)
{
    // Tags stay in the text, so the searches below see the markup as well as the visible words.
    return RunPython("import html, sys\nprint(html.unescape(open(sys.argv[1], encoding='utf-8').read()))",
                     QString::fromStdString(path));
}

// BatchOptions is filled by position: a new or moved field there silently changes what these
// values mean. The overwrite test is the one that passes true for prompt.
BatchOptions Folder(const QTemporaryDir& dir, bool prompt = false)
{
    return BatchOptions{dir.path(), true, prompt, false};
}

// The summary gives the run's time in whole seconds; a clock that stands still keeps it at zero however
// busy the machine is.
void StopClock(BatchFrame& window)
{
    window.setClock([] { return 0.0; });
}

// The numbers follow the table in OutputNames: 0 jpg, 1 tif, 2 png, 3 bmp, 4 html. Everything else
// keeps the defaults of ImageConversionOptions.
ImageConversionOptions Type(long type)
{
    ImageConversionOptions options;
    options.type = type;
    return options;
}
} // namespace

TEST(DicomImageConversion, OutputNames)
{
    // The frame index counts from zero and the name from one, padded to four digits: frame 2 gives
    // _frame0003. The suffix hangs on oneFrame, not on the index, so frame 0 of several is
    // _frame0001. The extension .dcm is replaced in either letter case, while the last part of a
    // dotted name such as 1.3.12.2.1107 stays. A report covers the whole file and gets no suffix,
    // even with frame 7.
    struct Case
    {
        const char* source;
        long type;
        unsigned long frame;
        bool oneFrame;
        const char* output;
    } cases[] = {
        {"/d/CT1.dcm", 0, 0, true, "/d/CT1.jpg"},
        {"/d/CT1.dcm", 0, 2, false, "/d/CT1_frame0003.jpg"},
        {"/d/1.3.12.2.1107", 2, 0, true, "/d/1.3.12.2.1107.png"},
        {"/d/IM0001", 1, 0, false, "/d/IM0001_frame0001.tif"},
        {"/d/scan.DCM", 3, 0, true, "/d/scan.bmp"},
        {"/d/scan.dcm", 4, 7, false, "/d/scan.html"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DicomImageConversion::outputPath(c.source, c.type, c.frame, c.oneFrame), c.output)
            << c.source;
}

TEST(DicomImageConversion, PicturesPerFrameScaledAndOnANewCanvas)
{
    NSMacTestDriver driver;
    QTemporaryDir dir;
    // Odd sizes pin the rounding: at 50 percent 513 columns give 256.5 and 257 rows 128.5, and the
    // picture must be 256x128. Columns are the width, so a swap of the two would show as well.
    BatchFixtureImage(dir.filePath(QStringLiteral("CT1.dcm")),
                      {QStringLiteral("rows=257"), QStringLiteral("cols=513")});
    BatchFixtureImage(dir.filePath(QStringLiteral("multi.dcm")),
                      {QStringLiteral("rows=80"), QStringLiteral("cols=100"), QStringLiteral("frames=3")});
    // A name without .dcm must be picked up by the folder run too, and its picture gets .png added
    // rather than put in place of .1107.
    BatchFixtureImage(dir.filePath(QStringLiteral("1.3.12.2.1107")),
                      {QStringLiteral("rows=80"), QStringLiteral("cols=100")});

    NSBatchConvertDICOMToImage window;
    StopClock(window);
    window.setOptions(Folder(dir));
    ImageConversionOptions options = Type(2);
    options.imageResizing = true;
    options.imageScale = 50;
    window.setConversionOptions(options);
    window.onButtonConvert();
    // The count is of source files, not pictures: five pictures were written, three of them from
    // multi.dcm.
    EXPECT_EQ(window.lastSummary(), QStringLiteral("3 files were converted in 0 min and 0 sec"));
    const std::string d = dir.path().toStdString() + "/";
    EXPECT_EQ(ProbeSize(d + "CT1.png"), "256x128");
    EXPECT_EQ(ProbeSize(d + "1.3.12.2.1107.png"), "50x40");
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(ProbeSize(d + "multi_frame000" + std::to_string(n) + ".png"), "50x40");
    // A file with several frames must not leave a picture under its plain name as well.
    EXPECT_FALSE(fs::exists(d + "multi.png"));

    // Canvas 200 without scaling: the frame in the middle of a canvas twice its size; 50: its centre.
    options = Type(3);
    // The options were built anew, so the 50 percent scaling is off and the sizes below come from
    // the canvas alone: 100x80 at 200 percent is 200x160.
    options.canvasResizing = true;
    options.canvasScale = 200;
    // The direct call goes past the window, so neither its summary nor its log changes from here
    // on.
    ASSERT_TRUE(DicomImageConversion::convertFile(d + "1.3.12.2.1107", options, nullptr));
    EXPECT_EQ(ProbeSize(d + "1.3.12.2.1107.bmp"), "200x160");
    // Pillow: the new canvas around the frame is black, the frame's own ramp sits in the middle.
    const std::string corners =
        RunPython("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('L')\n"
                  "print(im.getpixel((0, 0)), im.getpixel((199, 159)), max(im.getpixel((x, 80)) for x in "
                  "range(50, 150)) > 0)",
                  QString::fromStdString(d + "1.3.12.2.1107.bmp"));
    // The first two values are opposite corners of the 200x160 canvas. The 100x80 frame starts at
    // (50, 40), so row 80 from column 50 to 149 runs through its middle and must hold something
    // other than black.
    EXPECT_EQ(corners, "0 0 True");
    // A canvas smaller than the frame cuts it instead of shrinking it; the size is what is checked
    // here, 50x40 out of 100x80.
    options.canvasScale = 50;
    options.type = 0;
    ASSERT_TRUE(DicomImageConversion::convertFile(d + "1.3.12.2.1107", options, nullptr));
    EXPECT_EQ(ProbeSize(d + "1.3.12.2.1107.jpg"), "50x40");
}

TEST(DicomImageConversion, EachFrameOutputIsAskedAboutOnItsOwn)
{
    NSMacTestDriver driver;
    QTemporaryDir dir;
    BatchFixtureImage(dir.filePath(QStringLiteral("multi.dcm")),
                      {QStringLiteral("rows=8"), QStringLiteral("cols=8"), QStringLiteral("frames=3")});
    const std::string d = dir.path().toStdString() + "/";
    // The three outputs exist beforehand with a text that is no picture, so a kept file and a
    // replaced one are easily told apart.
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(
            WriteFileBytes(QString::fromStdString(d + "multi_frame000" + std::to_string(n) + ".jpg"), "old"));
    NSBatchConvertDICOMToImage window;
    StopClock(window);
    window.setOptions(Folder(dir, true));
    window.setConversionOptions(Type(0));
    // The answers are used in order: 1002 keeps the first frame's file, and 1000 replaces the one
    // asked about without settling the next question.
    driver.alertAnswers = {1002, 1000, 1000};
    window.onButtonConvert();
    // Three questions and then the closing summary, for which no answer is queued.
    ASSERT_EQ(driver.alerts.size(), 4u);
    EXPECT_EQ(driver.alerts[0].informativeText,
              QStringLiteral("The file multi_frame0001.jpg already exists!"));
    EXPECT_EQ(driver.alerts[2].informativeText,
              QStringLiteral("The file multi_frame0003.jpg already exists!"));
    EXPECT_EQ(ReadAll(d + "multi_frame0001.jpg"), QByteArray("old"));
    EXPECT_EQ(ProbeSize(d + "multi_frame0002.jpg"), "8x8");
    EXPECT_EQ(ProbeSize(d + "multi_frame0003.jpg"), "8x8");
    // Two of the three frames were written, and one written frame is enough for the file to count
    // once.
    EXPECT_EQ(window.lastSummary(), QStringLiteral("1 files were converted in 0 min and 0 sec"));

    // "No To All": nothing written, so the file is neither logged nor counted.
    driver.alerts.clear();
    // All three outputs exist again. 1003 answers for the rest of the run too, which leaves one
    // question and the summary.
    driver.alertAnswers = {1003};
    window.onButtonConvert();
    EXPECT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(window.lastSummary(), QStringLiteral("0 files were converted in 0 min and 0 sec"));
    // This single line is from the first run. The log is kept between runs, so a second line would
    // mean that the run without output had been logged.
    EXPECT_EQ(window.processedFiles(), QString::fromStdString(d + "multi.dcm"));
}

TEST(DicomImageConversion, HtmlReportAnonymisedShowsNoPatientName)
{
    NSMacTestDriver driver;
    MacHomeScope home;
    QTemporaryDir dir;
    // Two frames make the report write a second picture, which is looked for below.
    const std::string source = BatchFixtureImage(
        dir.filePath(QStringLiteral("pat.dcm")),
        {QStringLiteral("name=DOE^JOHN"), QStringLiteral("id=ID77"), QStringLiteral("frames=2")});
    // The bytes are kept to show later that anonymising changes the report and not the source
    // file.
    const QByteArray before = ReadAll(source);
    const std::string d = dir.path().toStdString() + "/";

    ImageConversionOptions options = Type(4);
    // The plain report comes first: it proves that the name is normally shown, without which its
    // absence further down would mean nothing.
    ASSERT_TRUE(DicomImageConversion::convertFile(source, options, nullptr));
    EXPECT_NE(PageText(d + "pat.html").find("Patient Name: DOE^JOHN"), std::string::npos);
    // The report's pictures lie in a folder named after the page, and their numbers have no
    // "frame" in front, unlike single picture files.
    EXPECT_EQ(ProbeSize(d + "pat_files/pat_0002.jpg"), "8x8");

    // g_uAnonOptions is global to the test program. Its values are copied here and put back below,
    // so that later tests do not run with everything switched on.
    std::array<unsigned char, kAnonOptionCount> saved;
    std::copy(std::begin(g_uAnonOptions), std::end(g_uAnonOptions), saved.begin());
    // With every option on, the result does not depend on what the array held before.
    std::fill(std::begin(g_uAnonOptions), std::end(g_uAnonOptions), 1);
    options.anonymized = true;
    options.burnInAnnotations = true;
    ASSERT_TRUE(DicomImageConversion::convertFile(source, options, nullptr));
    const std::string page = PageText(d + "pat.html");
    // The page has the same path as the plain report, so this also shows that the old text was
    // replaced. The short "DOE" catches a part of the name left behind, too.
    EXPECT_EQ(page.find("DOE"), std::string::npos) << page;
    EXPECT_EQ(page.find("ID77"), std::string::npos);
    // A page that still refers to its pictures is a real report; an empty one would pass the two
    // searches above.
    EXPECT_NE(page.find("pat_files"), std::string::npos);
    EXPECT_EQ(ReadAll(source), before);
    std::copy(saved.begin(), saved.end(), std::begin(g_uAnonOptions));

    // A report that cannot be written is not counted.
    BatchFrame::setWriteFailureForTests([&](const std::string& path) { return path == d + "pat.html"; });
    // EXPECT rather than ASSERT, so that a failure here still reaches the line that clears the
    // hook.
    EXPECT_FALSE(DicomImageConversion::convertFile(source, options, nullptr));
    // The hook is static and its lambda refers to the local d, so it must be gone before this test
    // returns.
    BatchFrame::setWriteFailureForTests({});
}

TEST(DicomImageConversion, FailedPictureWriteIsNotCountedAndUnreadableFilesAreSkipped)
{
    NSMacTestDriver driver;
    QTemporaryDir dir;
    BatchFixtureImage(dir.filePath(QStringLiteral("a.dcm")));
    BatchFixtureImage(dir.filePath(QStringLiteral("b.dcm")));
    // A cut copy of a good file, so that it has a DICOM name and beginning but cannot be
    // converted.
    WriteTruncatedCopy(dir.filePath(QStringLiteral("a.dcm")).toStdString(),
                       dir.filePath(QStringLiteral("cut.dcm")));
    const std::string d = dir.path().toStdString() + "/";
    // The full path is compared, so the write of a.png goes through in the same run.
    BatchFrame::setWriteFailureForTests([&](const std::string& path) { return path == d + "b.png"; });
    NSBatchConvertDICOMToImage window;
    StopClock(window);
    window.setOptions(Folder(dir));
    window.setConversionOptions(Type(2));
    window.onButtonConvert();
    BatchFrame::setWriteFailureForTests({});
    // Of three sources, a.dcm is converted, b.dcm fails on writing and cut.dcm on reading. Neither
    // failure ends the run.
    EXPECT_EQ(window.lastSummary(), QStringLiteral("1 files were converted in 0 min and 0 sec"));
    EXPECT_EQ(window.processedFiles(), QString::fromStdString(d + "a.dcm"));
    EXPECT_FALSE(fs::exists(d + "b.png"));
    EXPECT_FALSE(fs::exists(d + "cut.png"));
    // The three sources and a.png: a failed write leaves no partial or temporary file either.
    EXPECT_EQ(EntriesIn(dir.path()), 4u);
}

TEST(DicomImageConversion, WindowControlsFollowTheOutputType)
{
    NSMacTestDriver driver;
    NSBatchConvertDICOMToImage window;
    ASSERT_TRUE(window.window());
    EXPECT_FALSE(window.outlet<QPushButton>("buttonConvert")->isEnabled());
    EXPECT_EQ(window.conversionOptions().type, 0);
    EXPECT_EQ(window.conversionOptions().quality, 96);
    EXPECT_EQ(window.outlet<NSTextField>("textFieldImageResizing")->stringValue(), QStringLiteral("100%"));
    // The window opens on type 0, JPEG, where quality matters and anonymising does not apply.
    EXPECT_TRUE(window.outlet<QWidget>("sliderQuality")->isEnabled());
    EXPECT_FALSE(window.outlet<QWidget>("checkAnonymized")->isEnabled());
    EXPECT_FALSE(window.outlet<QWidget>("sliderImageResizing")->isEnabled());

    auto* combo = window.outlet<NSComboBox>("comboImageType");
    // TIFF, PNG and BMP have neither a quality setting nor a report to anonymise. The combo box
    // index is the type number itself.
    for (long type : {1L, 2L, 3L})
    {
        combo->selectItemAtIndex(type);
        EXPECT_FALSE(window.outlet<QWidget>("sliderQuality")->isEnabled()) << type;
        EXPECT_FALSE(window.outlet<QWidget>("buttonAnonymizingOptions")->isEnabled()) << type;
    }
    // A report needs both groups of controls, since it holds patient data and its pictures are
    // JPEG files.
    combo->selectItemAtIndex(4);
    for (const char* name : {"sliderQuality", "stepperQuality", "textFieldQuality", "checkAnonymized",
                             "buttonAnonymizingOptions"})
        EXPECT_TRUE(window.outlet<QWidget>(name)->isEnabled()) << name;
    // Checked first so that the next line is a real change: Qt sends no toggled signal when the
    // state stays the same.
    window.outlet<QCheckBox>("checkAnonymized")->setChecked(true);
    window.outlet<QCheckBox>("checkAnonymized")->setChecked(false);
    EXPECT_FALSE(window.outlet<QWidget>("buttonAnonymizingOptions")->isEnabled());

    window.outlet<QCheckBox>("checkEnableCanvasResizing")->setChecked(true);
    EXPECT_TRUE(window.outlet<QWidget>("stepperCanvasResizing")->isEnabled());
    // One change of the stepper must reach both the text, with its percent sign, and the options
    // that a conversion would use.
    window.outlet<QSpinBox>("stepperCanvasResizing")->setValue(150);
    EXPECT_EQ(window.outlet<NSTextField>("textFieldCanvasResizing")->stringValue(), QStringLiteral("150%"));
    EXPECT_EQ(window.conversionOptions().canvasScale, 150);
    EXPECT_TRUE(window.conversionOptions().canvasResizing);
}
