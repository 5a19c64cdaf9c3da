#include "CDicomHeader.h"
#include "CWinTestDriver.h"
#include "ExportToHtml.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace
{
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

struct ReportFixture
{
    QTemporaryDir dir;
    std::unique_ptr<CDicomHeader> header = std::make_unique<CDicomHeader>();
    GfxBitmap first{40, 30, GfxBitmap::Format::Bgr24};
    GfxBitmap third{24, 12, GfxBitmap::Format::Bgr24};

    ReportFixture()
    {
        RunTool("/usr/bin/python3", {QM_SOURCE_DIR "/tests/windows/render/make_html_files.py", dir.path()});
        EXPECT_TRUE(header->ReadFile(CStringA(dir.filePath("report.dcm").toUtf8().constData()), true));
    }
    CString Folder() const { return CString::FromUtf8(dir.path().toStdString()); }
};

// The src of every picture of the page as a browser reads it: html.parser's attribute value, URL-decoded.
QStringList PictureSources(const QString& page)
{
    const QString script = QStringLiteral(R"(
import sys, urllib.parse
from html.parser import HTMLParser
class P(HTMLParser):
    def handle_starttag(self, tag, attrs):
        if tag == "img":
            print(urllib.parse.unquote(dict(attrs)["src"]))
P().feed(open(sys.argv[1], encoding="utf-8").read())
)");
    return RunTool("/usr/bin/python3", {"-c", script, page}).split('\n', Qt::SkipEmptyParts);
}
} // namespace

TEST(ExportToHtml, PageAndPicturesOfAnAwkwardName)
{
    CWinTestDriver driver;
    ReportFixture f;
    const CString name(u"a<b&\"c");
    ASSERT_TRUE(ExportToHtml(f.Folder(), name, f.header.get(), {&f.first, nullptr, &f.third}));
    EXPECT_TRUE(driver.messages.empty());

    const QString page = f.dir.filePath("a<b&\"c.html");
    ASSERT_TRUE(QFile::exists(page));
    // The second bitmap is null: the pictures are numbered 1 and 2, and each src finds its file.
    const QStringList sources = PictureSources(page);
    ASSERT_EQ(sources, QStringList({"a<b&\"c_files/a<b&\"c_0001.jpg", "a<b&\"c_files/a<b&\"c_0002.jpg"}));
    EXPECT_EQ(RunTool("identify", {"-format", "%w %h %Q", f.dir.filePath(sources[0])}), "40 30 100");
    EXPECT_EQ(RunTool("identify", {"-format", "%w %h", f.dir.filePath(sources[1])}), "24 12");
    // The title keeps the name escaped.
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<title>a&lt;b&amp;&quot;c</title>\r\n"));
}

TEST(ExportToHtml, FailuresAreReportedAndNamesStayInside)
{
    CWinTestDriver driver;
    ReportFixture f;
    // A name that would leave the folder: refused, nothing written.
    EXPECT_FALSE(ExportToHtml(f.Folder(), CString(u".."), f.header.get(), {&f.first}));
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_TRUE(driver.messages[0].text.ToUtf8().starts_with("The file could not be created"));
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"report.dcm"}));

    // A folder that does not exist: the page cannot be made.
    EXPECT_FALSE(ExportToHtml(f.Folder() + CString(u"/missing/"), CString(u"N"), f.header.get(), {}));
    EXPECT_EQ(driver.messages.size(), 2u);

    // The picture folder's name is taken by a file: the pictures fail, the page is still written.
    QFile blocker(f.dir.filePath("N_files"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(ExportToHtml(f.Folder(), CString(u"N"), f.header.get(), {&f.first, &f.third}));
    EXPECT_EQ(driver.messages.size(), 3u);
    EXPECT_TRUE(QFile::exists(f.dir.filePath("N.html")));

    // Without a header nothing happens at all.
    EXPECT_FALSE(ExportToHtml(f.Folder(), CString(u"M"), nullptr, {&f.first}));
    EXPECT_EQ(driver.messages.size(), 3u);
    EXPECT_FALSE(QFile::exists(f.dir.filePath("M.html")));
}
