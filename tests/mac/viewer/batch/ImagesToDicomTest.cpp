// Pictures to Secondary Capture files on fixture folders, checked with dciodvfy, dcmj2pnm and pydicom.
#include "CDicomFile.h"
#include "HeaderTemplate.h"
#include "ImagesToDicom.h"
#include "TemplateTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// A picture whose every pixel differs from its neighbours, so that a shifted or resampled copy shows.
QImage Pattern(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(
                x, y, QColor((x * 37 + seed) % 256, (y * 53 + seed * 3) % 256, (x * y + seed) % 256));
    return image;
}

std::string Save(const QString& path, const QImage& image)
{
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path.toStdString();
}

struct Tool
{
    int exitCode;
    std::string out;
};

Tool RunTool(const QString& program, const QStringList& args)
{
    int code = -1;
    std::string out = RunMerged(program, args, &code);
    return {code, std::move(out)};
}

// pydicom's reading of some elements of the file, "|"-joined.
std::string Elements(const std::string& path, const char* keywords)
{
    return RunTool(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import sys,pydicom\nd=pydicom.dcmread(sys.argv[1])\n"
                                   "print('|'.join(str(d.get(k,'-')) for k in sys.argv[2].split(',')))"),
                    QString::fromStdString(path), QLatin1String(keywords)})
        .out;
}

std::string Trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// dciodvfy's verdict: its listing when it reports an error, empty when it accepts the file.
std::string IodErrors(const std::string& path)
{
    const Tool t = RunTool(QStringLiteral("dciodvfy"), {QString::fromStdString(path)});
    return t.out.find("Error") == std::string::npos ? std::string() : t.out;
}

// The first frame as dcmj2pnm renders it.
QImage Rendered(const std::string& dicom, const QString& png)
{
    const Tool t =
        RunTool(QStringLiteral("dcmj2pnm"), {QStringLiteral("+on"), QString::fromStdString(dicom), png});
    EXPECT_EQ(t.exitCode, 0) << t.out;
    return QImage(png).convertToFormat(QImage::Format_RGB888);
}

QByteArray Bytes(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ImagesToDicomTest : public ::testing::Test
{
  protected:
    QString at(const QString& relative) const { return dir.filePath(relative); }
    // Runs the conversion over the list as the window does; the pictures done, in order.
    std::vector<std::string> convertAll(ImagesToDicom& work, const std::vector<std::string>& list)
    {
        std::vector<std::string> done;
        for (size_t i = 0; i < list.size(); ++i)
        {
            ImagesToDicom::Step step = work.convert(list, i);
            done.insert(done.end(), step.done.begin(), step.done.end());
            if (!step.refused.empty()) refused.push_back(step.refused);
            if (step.unreadable) ++unreadable;
        }
        return done;
    }
    QTemporaryDir dir;
    std::vector<std::string> refused;
    int unreadable = 0;
};
} // namespace

TEST_F(ImagesToDicomTest, ThePictureKindChoosesByExtensionIgnoringCase)
{
    const std::map<std::string, std::set<std::string>> taken{
        {"JPEG", {"a.jpg", "b.JPG", "c.jpe", "d.Jpeg"}},
        {"TIFF", {"e.tif", "f.TIFF"}},
        {"PNG", {"g.png"}},
        {"BMP", {"h.bmp"}},
        {"ALL", {"a.jpg", "b.JPG", "c.jpe", "d.Jpeg", "e.tif", "f.TIFF", "g.png", "h.bmp"}},
        {"GIF", {}},
    };
    const std::vector<std::string> names{"a.jpg", "b.JPG", "c.jpe", "d.Jpeg", "e.tif", "f.TIFF",
                                         "g.png", "h.bmp", "i.txt", "png",    "j.dcm"};
    for (const auto& [kind, expected] : taken)
    {
        std::set<std::string> got;
        for (const std::string& name : names)
            if (ImagesToDicom::takes(QString::fromStdString(kind), "/x/" + name)) got.insert(name);
        EXPECT_EQ(got, expected) << kind;
    }
    EXPECT_EQ(ImagesToDicom::outputPathFor("/a/b/photo.scan.JPG"), "/a/b/photo.scan.dcm");
}

// One file per picture, all in one study, the pictures of one folder in one series: each file is a valid
// Secondary Capture whose pixels dcmj2pnm gives back as the picture's.
TEST_F(ImagesToDicomTest, PerPictureWithOneStudyGivesValidSecondaryCapturesWithTheSourcePixels)
{
    const std::vector<std::string> list{Save(at("A/one.png"), Pattern(33, 17, 1)),
                                        Save(at("A/two.png"), Pattern(20, 24, 2)),
                                        Save(at("B/three.png"), Pattern(16, 16, 3))};
    ImagesToDicom work({false, true, true}, nullptr);
    EXPECT_EQ(convertAll(work, list), list);

    std::set<std::string> studies, series, instances;
    std::map<std::string, std::string> seriesOf;
    for (const std::string& picture : list)
    {
        SCOPED_TRACE(picture);
        const std::string out = ImagesToDicom::outputPathFor(picture);
        EXPECT_EQ(IodErrors(out), "");
        const QImage source(QString::fromStdString(picture));
        EXPECT_EQ(Rendered(out, at("rendered.png")), source.convertToFormat(QImage::Format_RGB888));
        const std::string uids =
            Trimmed(Elements(out, "StudyInstanceUID,SeriesInstanceUID,SOPInstanceUID,SOPClassUID"));
        const std::vector<std::string> parts = [&]
        {
            std::vector<std::string> v;
            size_t start = 0;
            for (size_t bar; (bar = uids.find('|', start)) != std::string::npos; start = bar + 1)
                v.push_back(uids.substr(start, bar - start));
            v.push_back(uids.substr(start));
            return v;
        }();
        ASSERT_EQ(parts.size(), 4u) << uids;
        studies.insert(parts[0]);
        series.insert(parts[1]);
        instances.insert(parts[2]);
        seriesOf[picture] = parts[1];
        EXPECT_EQ(parts[3], "1.2.840.10008.5.1.4.1.1.7");
    }
    EXPECT_EQ(studies.size(), 1u);
    EXPECT_EQ(instances.size(), 3u);
    EXPECT_EQ(series.size(), 2u);
    EXPECT_EQ(seriesOf[list[0]], seriesOf[list[1]]);
    EXPECT_NE(seriesOf[list[0]], seriesOf[list[2]]);
}

// Without one study every file starts its own study and series.
TEST_F(ImagesToDicomTest, PerPictureWithoutOneStudyGivesEachFileItsOwnStudy)
{
    const std::vector<std::string> list{Save(at("one.png"), Pattern(8, 8, 1)),
                                        Save(at("two.png"), Pattern(8, 8, 2))};
    ImagesToDicom work({false, false, true}, nullptr);
    convertAll(work, list);
    const std::string a = Elements(ImagesToDicom::outputPathFor(list[0]), "StudyInstanceUID");
    const std::string b = Elements(ImagesToDicom::outputPathFor(list[1]), "StudyInstanceUID");
    EXPECT_NE(a, b);
    EXPECT_NE(Elements(ImagesToDicom::outputPathFor(list[0]), "SeriesInstanceUID"),
              Elements(ImagesToDicom::outputPathFor(list[1]), "SeriesInstanceUID"));
}

// A folder's pictures become one multi-frame file named after its last picture, frames at the first
// picture's size; an unreadable picture among them is left out; a folder the walk interrupts gives two files.
TEST_F(ImagesToDicomTest, PerFolderGivesOneMultiFrameFilePerRunOfAFoldersPictures)
{
    QFile broken(at("F/broken.jpg"));
    QDir().mkpath(at("F"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    const std::vector<std::string> list{
        Save(at("F/a.jpg"), Pattern(40, 30, 1)), at("F/broken.jpg").toStdString(),
        Save(at("F/b.png"), Pattern(20, 10, 2)), Save(at("F/sub/c.png"), Pattern(8, 8, 3)),
        Save(at("F/d.bmp"), Pattern(40, 30, 4))};
    ImagesToDicom work({true, false, false}, nullptr);
    EXPECT_EQ(convertAll(work, list), (std::vector<std::string>{list[0], list[2], list[3], list[4]}));
    EXPECT_EQ(unreadable, 1);

    const std::string first = at("F/b.dcm").toStdString();
    EXPECT_FALSE(QFile::exists(at("F/a.dcm")));
    EXPECT_EQ(Trimmed(Elements(first, "NumberOfFrames,Rows,Columns,SamplesPerPixel")), "2|30|40|3");
    EXPECT_EQ(IodErrors(first), "");
    EXPECT_EQ(Trimmed(Elements(at("F/sub/c.dcm").toStdString(), "NumberOfFrames,Rows")), "1|8");
    EXPECT_EQ(Trimmed(Elements(at("F/d.dcm").toStdString(), "NumberOfFrames")), "1");
    EXPECT_NE(Elements(first, "StudyInstanceUID,SeriesInstanceUID"),
              Elements(at("F/d.dcm").toStdString(), "StudyInstanceUID,SeriesInstanceUID"));
}

// "x.dcm" beside "x.png" is someone's file: it stays byte for byte and is reported; an output this run
// wrote itself may be written again (photo.jpg, then photo.png).
TEST_F(ImagesToDicomTest, AnOutputThisRunDidNotWriteIsLeftAlone)
{
    const std::string x = Save(at("x.png"), Pattern(8, 8, 1));
    ASSERT_TRUE(WriteFileBytes(at("x.dcm"), "someone's data"));
    const std::string jpg = Save(at("photo.jpg"), Pattern(8, 8, 2));
    const std::string png = Save(at("photo.png"), Pattern(12, 6, 3));
    ImagesToDicom work({false, false, false}, nullptr);
    EXPECT_EQ(convertAll(work, {x, jpg, png}), (std::vector<std::string>{jpg, png}));
    EXPECT_EQ(refused, std::vector<std::string>{at("x.dcm").toStdString()});
    EXPECT_EQ(Bytes(at("x.dcm").toStdString()), QByteArray("someone's data"));
    EXPECT_EQ(Trimmed(Elements(at("photo.dcm").toStdString(), "Columns")), "12");
}

// The template fills what the pictures lack, its Instance Number only in per-picture files, its Study UID in
// every file; what describes the pixels stays the picture's, whatever the template says.
TEST_F(ImagesToDicomTest, TheTemplateFillsIdentityButNeverThePixelDescription)
{
    const QString kdt = at("t.kdt");
    TemplateFixture({QStringLiteral("kdt"), kdt, QStringLiteral("0010,0010=PN:TEMPLATE^PATIENT"),
                     QStringLiteral("0020,000D=UI:1.2.3.999"), QStringLiteral("0020,0013=IS:5"),
                     QStringLiteral("0028,0010=US:512"), QStringLiteral("0028,0004=CS:MONOCHROME2"),
                     QStringLiteral("0028,0100=US:16")});
    std::unique_ptr<CDicomFile> templ = HeaderTemplate::read(kdt);
    ASSERT_TRUE(templ);

    const std::vector<std::string> list{Save(at("P/a.png"), Pattern(10, 6, 1)),
                                        Save(at("P/b.png"), Pattern(10, 6, 2))};
    for (bool perFolder : {false, true})
    {
        SCOPED_TRACE(perFolder ? "per folder" : "per picture");
        for (const std::string& picture : list)
            QFile::remove(QString::fromStdString(ImagesToDicom::outputPathFor(picture)));
        ImagesToDicom work({perFolder, true, true}, templ.get());
        convertAll(work, list);
        const std::string out = ImagesToDicom::outputPathFor(list[1]);
        EXPECT_EQ(Trimmed(Elements(out, "PatientName,StudyInstanceUID,InstanceNumber")),
                  perFolder ? "TEMPLATE^PATIENT|1.2.3.999|None" : "TEMPLATE^PATIENT|1.2.3.999|5");
        EXPECT_EQ(Trimmed(Elements(out, "Rows,PhotometricInterpretation,BitsAllocated")), "6|RGB|8");
        EXPECT_EQ(IodErrors(out), "");
    }
}

// A failed write is reported and its pictures are not done.
TEST_F(ImagesToDicomTest, AFailedWriteCountsNothing)
{
    const std::string a = Save(at("a.png"), Pattern(8, 8, 1));
    ImagesToDicom work({false, false, false}, nullptr, [](CDicomFile&, const std::string&) { return false; });
    ImagesToDicom::Step step = work.convert({a}, 0);
    EXPECT_TRUE(step.done.empty());
    EXPECT_EQ(step.failed, ImagesToDicom::outputPathFor(a));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(step.failed)));
}
