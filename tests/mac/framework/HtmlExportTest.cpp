// The HTML page of a data set: the golden page, what Python's html.parser and ImageMagick read of it,
// escaping of outside names, and failures.
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "MacTestSupport.h"
#include "NSImage.h"
#include "NSMacTestDriver.h"
#include "NSUtilities.h"
#include "TextElements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
// A fixed data set: a Latin-1 name, a study, a number and a value of 600 characters.
void Fill(CDicomFile& file)
{
    Add(file, {{0x0008, 0x0005, "CS", "ISO_IR 100"},
               {0x0008, 0x0020, "DA", "20240131"},
               {0x0008, 0x0060, "CS", "OT"},
               {0x0010, 0x0010, "PN", "M\xFCller^Ren\xE9"},
               {0x0020, 0x0010, "SH", "S<1>"},
               {0x0028, 0x0010, "US", "2"}});
    Add(file, 0x0032, 0x4000, "LT", std::string(600, 'x').c_str());
}

std::unique_ptr<NSImage> Picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(40, 90, 160));
    return std::make_unique<NSImage>(image);
}
} // namespace

TEST(HtmlExport, PageEqualsItsGoldenAndReadsAsATablePerElement)
{
    QTemporaryDir dir;
    CDicomFile file;
    Fill(file);
    auto first = Picture(37, 21), second = Picture(8, 8);
    NSUtilities::exportAsHtmlInFolder_withFileName_theFile_andImages_Quality(
        dir.path(), QStringLiteral("page"), &file, {first.get(), nullptr, second.get()}, 0.96);
    const QByteArray page = FileBytes(dir.filePath(QStringLiteral("page.html")));
    const QString goldenPath = QStringLiteral(QM_SOURCE_DIR "/tests/mac/framework/golden/page.html");
    // QM_UPDATE_GOLDEN=1 writes the page as the new golden file, to be read over before it is kept.
    if (qEnvironmentVariableIsSet("QM_UPDATE_GOLDEN"))
    {
        ASSERT_TRUE(WriteFileBytes(goldenPath, page));
    }
    const QByteArray golden = FileBytes(goldenPath);
    EXPECT_EQ(page.toStdString(), golden.toStdString());

    // One row per element besides the title row; cells alternate their background.
    const std::string parsed = RunPython(R"(
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    rows, colours, cells, images = 0, [], 0, []
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "tr": P.rows += 1; P.colours.append(a.get("bgcolor"))
        if tag == "td": P.cells += 1
        if tag == "img": P.images.append(a["src"])
P().feed(open(sys.argv[1], encoding="ascii").read())
print(P.rows, P.cells, " ".join(P.colours[1:4]), " ".join(P.images))
)",
                                         dir.filePath(QStringLiteral("page.html")));
    EXPECT_EQ(parsed, "13 65 #e8e8e8 #c8ffd2 #e8e8e8 page_files/page_0001.jpg page_files/page_0002.jpg");

    QProcess identify;
    identify.start(QStringLiteral("identify"), {dir.filePath(QStringLiteral("page_files/page_0001.jpg"))});
    ASSERT_TRUE(identify.waitForFinished(30000));
    EXPECT_NE(identify.readAllStandardOutput().indexOf(" JPEG 37x21 "), -1);
}

TEST(HtmlExport, OutsideNamesStayEscapedAndFailuresWarn)
{
    QTemporaryDir dir;
    CDicomFile file;
    Fill(file);
    auto picture = Picture(4, 4);
    const QString name = QStringLiteral("a<b&\"c");
    // No trailing "/" on the folder: the same files.
    NSUtilities::exportAsHtmlInFolder_withFileName_theFile_andImages_Quality(dir.path(), name, &file,
                                                                             {picture.get()}, 0.5);
    const QByteArray page = FileBytes(dir.filePath(name + QStringLiteral(".html")));
    EXPECT_NE(page.indexOf("<title>a&lt;b&amp;&quot;c</title>"), -1);
    EXPECT_NE(page.indexOf("File: a&lt;b&amp;&quot;c</font>"), -1);
    EXPECT_NE(page.indexOf("src=\"a%3Cb&%22c_files/a%3Cb&%22c_0001.jpg\""), -1) << page.toStdString();
    EXPECT_EQ(page.indexOf("a<b"), -1);
    EXPECT_TRUE(QFileInfo::exists(
        dir.filePath(name + QStringLiteral("_files/") + name + QStringLiteral("_0001.jpg"))));

    // Nothing for no data set; a folder that does not exist: one warning.
    NSMacTestDriver driver;
    NSUtilities::exportAsHtmlInFolder_withFileName_theFile_andImages_Quality(
        dir.path(), QStringLiteral("none"), nullptr, {}, 0.5);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none_files"))));
    NSUtilities::exportAsHtmlInFolder_withFileName_theFile_andImages_Quality(
        dir.filePath(QStringLiteral("missing")), QStringLiteral("p"), &file, {picture.get()}, 0.5);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("The HTML file could not be created"));
}
