// The picture commands driven from their command ids: the layer question, the folder or file question,
// the pictures on disk as ImageMagick, libtiff and Python's html.parser read them, the clipboard, the
// overwrite question and failed writes reported.
#include "CDicomDoc.h"
#include "CDicomSeries.h"
#include "CKelmoDicomApp.h"
#include "CMainFrame.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "GfxClipboard.h"
#include "GuiTestSupport.h"
#include "MCDlgQuestion.h"
#include "MCDlgSelectAnnotations.h"
#include "MenuChoice.h"
#include "QtConvert.h"

#include <QAbstractButton>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Three frames in MF.dcm, one in SF.dcm, 40 x 30 each.
QString ExportFolder()
{
    return ScriptFiles("tests/windows/app/make_export_files.py");
}

struct ToolRun
{
    int code;
    QString out;
};

ToolRun Tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed()};
}

// "format width height quality" as ImageMagick reads the picture.
QString Identify(const QString& path)
{
    return Tool("identify", {"-format", "%m %w %h %Q", path}).out;
}

// Whether w x h is the 40 x 30 frame enlarged a whole number of times: pictures with corner texts are
// composed large enough for them.
bool FrameMultiple(int w, int h)
{
    return w >= 40 && w % 40 == 0 && h * 40 == w * 30;
}

// The same for what ImageMagick reads: "format width height ..." of that format.
bool FrameMultiple(const QString& seen, const QString& format)
{
    const QStringList parts = seen.split(' ');
    return parts.size() >= 3 && parts[0] == format && FrameMultiple(parts[1].toInt(), parts[2].toInt());
}

// Answers the layer question: untick what is asked, then OK.
void AnswerLayers(CWinTestDriver& driver, bool bDeselectAll = false)
{
    driver.AnswerModal(
        [bDeselectAll](CDialog& d)
        {
            if (bDeselectAll) qobject_cast<QAbstractButton*>(d.GetDlgItem(3357)->GetWidget())->click();
            d.SendMessage(WM_COMMAND, IDOK);
        });
}

// Puts the process-wide layer choice back for the next test.
struct LayersScope
{
    ~LayersScope() { std::fill(std::begin(g_bDrawLayers), std::end(g_bDrawLayers), 1); }
};

class PictureExports : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.InitInstance({FromQString(ExportFolder())}));
        CDicomSeries* pSeries = app.GetDocument()->GetActiveSeries();
        ASSERT_TRUE(pSeries);
        ASSERT_EQ(pSeries->GetFrameCount(), 4u);
    }

    CMainFrame& Frame() { return *app.GetMainFrame(); }

    ProfileScope profile;
    LayersScope layers;
    CWinTestDriver driver;
    CKelmoDicomApp app;
    QTemporaryDir out;
};
} // namespace

TEST_F(PictureExports, FrameExportsNameEachFrameAfterItsFileInEveryFormat)
{
    const struct
    {
        UINT id;
        const char* ext;
        const char* format;
    } cases[] = {{ID_FRAMES_TO_JPEG, "jpg", "JPEG"},
                 {ID_FRAMES_TO_TIFF, "tif", "TIFF"},
                 {ID_FRAMES_TO_PNG, "png", "PNG"},
                 {ID_FRAMES_TO_BITMAP, "bmp", "BMP3"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ext);
        QDir dir(out.filePath(c.ext));
        ASSERT_TRUE(dir.mkpath("."));
        AnswerLayers(driver);
        driver.folderAnswers.push_back(FromQString(dir.path()));
        ASSERT_TRUE(Frame().IsCommandEnabled(c.id));
        EXPECT_TRUE(testsupport::ChooseFromMenu(Frame(), c.id));
        const QString e = QString::fromLatin1(c.ext);
        EXPECT_EQ(dir.entryList(QDir::Files),
                  QStringList({"MF_0001." + e, "MF_0002." + e, "MF_0003." + e, "SF." + e}));
        for (const QString& name : dir.entryList(QDir::Files))
        {
            const QString seen = Identify(dir.filePath(name));
            EXPECT_TRUE(FrameMultiple(seen, c.format)) << seen.toStdString();
            if (e == "jpg")
            {
                EXPECT_TRUE(seen.endsWith(" 100")) << seen.toStdString();
            }
            if (e == "tif")
            {
                EXPECT_EQ(Tool("tiffinfo", {dir.filePath(name)}).code, 0);
            }
        }
    }
    // Each export ends saying how many pictures it wrote and where.
    ASSERT_EQ(driver.messages.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(ToQString(driver.messages[i].text),
                  "4 picture(s) were written to the folder:\n" + out.filePath(cases[i].ext) + "/");
        EXPECT_EQ(driver.messages[i].type & MB_ICONINFORMATION, UINT(MB_ICONINFORMATION));
    }
    EXPECT_EQ(driver.unansweredModals, 0);

    // Every id of the picture commands is enabled with a frame to show, and none without a series.
    const UINT ids[] = {ID_COPY_ANNOTATED_IMAGE, ID_SAVE_AS_IMAGE,    ID_FRAMES_TO_JPEG,
                        ID_FRAMES_TO_TIFF,       ID_FRAMES_TO_PNG,    ID_FRAMES_TO_BITMAP,
                        ID_FRAMES_TO_JPEG_2,     ID_FRAMES_TO_TIFF_2, ID_FRAMES_TO_PNG_2,
                        ID_FRAMES_TO_BITMAP_2,   ID_DICOM_TO_HTML,    ID_DICOM_TO_HTML_2,
                        ID_SERIES_TO_HTML,       ID_SERIES_TO_HTML_2};
    for (UINT id : ids)
        EXPECT_TRUE(Frame().IsCommandEnabled(id)) << id;
    app.GetDocument()->CloseAllSeries();
    for (UINT id : ids)
        EXPECT_FALSE(Frame().IsCommandEnabled(id)) << id;
}

TEST_F(PictureExports, LayersCancelEndsTheCommandAndTheChoiceReachesThePictures)
{
    // Cancel in the layer question: no folder asked, nothing written.
    EXPECT_TRUE(Frame().RunCommand(ID_FRAMES_TO_PNG));
    EXPECT_TRUE(driver.folderRequests.empty());

    // Every layer off, then every layer on: the corner texts and rulers burnt in change the picture.
    QDir bare(out.filePath("bare")), full(out.filePath("full"));
    ASSERT_TRUE(bare.mkpath(".") && full.mkpath("."));
    AnswerLayers(driver, true);
    driver.folderAnswers.push_back(FromQString(bare.path()));
    EXPECT_TRUE(Frame().RunCommand(ID_FRAMES_TO_PNG));
    std::fill(std::begin(g_bDrawLayers), std::end(g_bDrawLayers), 1);
    AnswerLayers(driver);
    driver.folderAnswers.push_back(FromQString(full.path()));
    EXPECT_TRUE(Frame().RunCommand(ID_FRAMES_TO_PNG));
    const QImage plain(bare.filePath("SF.png")), annotated(full.filePath("SF.png"));
    ASSERT_EQ(plain.size(), QSize(40, 30));
    ASSERT_TRUE(FrameMultiple(annotated.width(), annotated.height()));
    EXPECT_NE(plain.convertToFormat(QImage::Format_RGB32), annotated.convertToFormat(QImage::Format_RGB32));
    // The bare picture is the grey ramp itself: the same in every row.
    for (int y = 1; y < 30; ++y)
        EXPECT_EQ(plain.pixel(17, y), plain.pixel(17, 0));
}

TEST_F(PictureExports, OverwriteQuestionYesToAllReplacesWithoutAskingAgainAndFailuresAreReported)
{
    AnswerLayers(driver);
    driver.folderAnswers.push_back(FromQString(out.path()));
    EXPECT_TRUE(Frame().RunCommand(ID_FRAMES_TO_JPEG));
    ASSERT_TRUE(QFile::exists(out.filePath("MF_0002.jpg")));
    for (const char* name : {"MF_0001.jpg", "SF.jpg"})
    {
        QFile f(out.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("old");
    }

    int nQuestions = 0;
    AnswerLayers(driver);
    driver.AnswerModal(
        [&nQuestions](CDialog& d)
        {
            ++nQuestions;
            EXPECT_TRUE(dynamic_cast<MCDlgQuestion*>(&d));
            d.SendMessage(WM_COMMAND, 2400); // Yes to all
        });
    driver.folderAnswers.push_back(FromQString(out.path()));
    EXPECT_TRUE(Frame().RunCommand(ID_FRAMES_TO_JPEG));
    EXPECT_EQ(nQuestions, 1);
    EXPECT_EQ(driver.unansweredModals, 0);
    EXPECT_TRUE(FrameMultiple(Identify(out.filePath("MF_0001.jpg")), "JPEG"));
    EXPECT_TRUE(FrameMultiple(Identify(out.filePath("SF.jpg")), "JPEG"));

    // A folder that is gone: every picture is reported, none passes for written.
    AnswerLayers(driver);
    driver.folderAnswers.push_back(FromQString(out.filePath("gone")));
    const size_t nBefore = driver.messages.size();
    EXPECT_TRUE(Frame().RunCommand(ID_FRAMES_TO_TIFF));
    ASSERT_EQ(driver.messages.size(), nBefore + 1);
    const std::string text = driver.messages.back().text.ToUtf8();
    EXPECT_TRUE(text.starts_with("The file could not be created\n")) << text;
    EXPECT_NE(text.find("gone/MF_0003.tif"), std::string::npos);
    EXPECT_NE(text.find("gone/SF.tif"), std::string::npos);
    EXPECT_EQ(text.find("written"), std::string::npos) << text;
    EXPECT_EQ(driver.messages.back().type & MB_ICONERROR, UINT(MB_ICONERROR));
}

TEST_F(PictureExports, HtmlOfTheFileAndOfTheSeriesReadByHtmlParser)
{
    // The active frame is the first of MF.dcm: its page only.
    AnswerLayers(driver);
    driver.folderAnswers.push_back(FromQString(out.path()));
    EXPECT_TRUE(testsupport::ChooseFromMenu(Frame(), ID_DICOM_TO_HTML));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList({"MF.html"}));
    EXPECT_EQ(QDir(out.filePath("MF_files")).entryList(QDir::Files),
              QStringList({"MF_0001.jpg", "MF_0002.jpg", "MF_0003.jpg"}));

    // The series: both pages; MF.html exists, so its question comes first (Yes).
    AnswerLayers(driver);
    driver.AnswerModal([](CDialog& d) { d.SendMessage(WM_COMMAND, IDOK); });
    driver.folderAnswers.push_back(FromQString(out.path()));
    EXPECT_TRUE(Frame().RunCommand(ID_SERIES_TO_HTML_2));
    EXPECT_EQ(driver.unansweredModals, 0);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList({"MF.html", "SF.html"}));
    // Each export ends saying how many pages it wrote and where.
    ASSERT_EQ(driver.messages.size(), 2u);
    EXPECT_EQ(ToQString(driver.messages[0].text), "1 page(s) were written to the folder:\n" + out.path() + "/");
    EXPECT_EQ(ToQString(driver.messages[1].text), "2 page(s) were written to the folder:\n" + out.path() + "/");

    // Rows as dcmdump lists the elements; every picture the page shows loads as a 40 x 30 JPEG.
    QFile list(out.filePath("pages.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    for (const char* name : {"MF", "SF"})
        list.write(QString("%1/%2.dcm\t%3/%2.html\n").arg(ExportFolder(), name, out.path()).toUtf8());
    list.close();
    const ToolRun rows =
        Tool("/usr/bin/python3", {QM_SOURCE_DIR "/tests/windows/render/check_html_rows.py", list.fileName()});
    EXPECT_EQ(rows.code, 0) << rows.out.toStdString();
    for (const auto& [name, count] : {std::pair("MF", 3), std::pair("SF", 1)})
    {
        const ToolRun pictures =
            Tool("/usr/bin/python3", {QM_SOURCE_DIR "/tests/windows/app/html_pictures.py",
                                      out.filePath(QString("%1.html").arg(name))});
        ASSERT_EQ(pictures.code, 0);
        const QStringList paths = pictures.out.split('\n');
        ASSERT_EQ(paths.size(), count) << pictures.out.toStdString();
        for (const QString& p : paths)
        {
            const QString seen = Identify(p);
            EXPECT_TRUE(FrameMultiple(seen, "JPEG") && seen.endsWith(" 100")) << p.toStdString();
        }
    }
}

TEST_F(PictureExports, AnnotatedCopyAndSaveAsImageTakeTheActiveFrame)
{
    int nWidth = 0, nHeight = 0;
    GfxClipboard::SetHook(
        [&](const GfxBitmap& b)
        {
            nWidth = b.GetWidth();
            nHeight = b.GetHeight();
            return true;
        });
    AnswerLayers(driver);
    EXPECT_TRUE(Frame().RunCommand(ID_COPY_ANNOTATED_IMAGE));
    EXPECT_TRUE(FrameMultiple(nWidth, nHeight)) << nWidth << " x " << nHeight;
    // A clipboard that refuses the picture is reported.
    GfxClipboard::SetHook([](const GfxBitmap&) { return false; });
    AnswerLayers(driver);
    EXPECT_TRUE(Frame().RunCommand(ID_COPY_ANNOTATED_IMAGE));
    GfxClipboard::SetHook({});
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, CString(u"Clipboard error"));

    // Save As: the proposed name is the file's; the extension chooses the format, none gives a JPEG.
    AnswerLayers(driver);
    driver.fileAnswers.push_back(FromQString(out.filePath("picture.PNG")));
    EXPECT_TRUE(Frame().RunCommand(ID_SAVE_AS_IMAGE));
    ASSERT_EQ(driver.fileRequests.size(), 1u);
    EXPECT_FALSE(driver.fileRequests[0].open);
    EXPECT_EQ(driver.fileRequests[0].proposed, CString(u"MF.jpg"));
    EXPECT_TRUE(FrameMultiple(Identify(out.filePath("picture.PNG")), "PNG"));
    AnswerLayers(driver);
    driver.fileAnswers.push_back(FromQString(out.filePath("plain")));
    EXPECT_TRUE(Frame().RunCommand(ID_SAVE_AS_IMAGE));
    const QString plain = Identify(out.filePath("plain.jpg"));
    EXPECT_TRUE(FrameMultiple(plain, "JPEG") && plain.endsWith(" 100")) << plain.toStdString();
    EXPECT_EQ(driver.messages.size(), 1u);
}

// Under an X server (the xvfb-run entry of this program): the annotated copy as another program reads it.
TEST_F(PictureExports, XclipReadsTheAnnotatedCopyAtTheFrameSize)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
    if (QStandardPaths::findExecutable("xclip").isEmpty()) GTEST_SKIP() << "no xclip";
    AnswerLayers(driver);
    EXPECT_TRUE(Frame().RunCommand(ID_COPY_ANNOTATED_IMAGE));
    EXPECT_TRUE(driver.messages.empty());

    // This program owns the clipboard and must keep serving it while xclip asks.
    QProcess xclip;
    QEventLoop loop;
    QObject::connect(&xclip, &QProcess::finished, &loop, &QEventLoop::quit);
    xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
    if (xclip.state() != QProcess::NotRunning) loop.exec();
    ASSERT_EQ(xclip.exitCode(), 0) << xclip.readAllStandardError().toStdString();
    const QImage read = QImage::fromData(xclip.readAllStandardOutput(), "PNG");
    EXPECT_TRUE(FrameMultiple(read.width(), read.height()));
}
