// The batch windows' writers on files other tools wrote: the transfer-syntax conversions, the template
// modification and the UID and tag-value windows' work, each output through dciodvfy (no error its source lacks) and pydicom (every
// stored value kept but what the work was asked to change; lossless recodings decode to the same
// samples).
#include "BatchModifyWork.h"
#include "CDicomFile.h"
#include "MCImage.h"
#include "MacTestSupport.h"
#include "TemplateModification.h"
#include "TemplateTestSupport.h"
#include "TransferSyntaxConversion.h"
#include "UIDRemapper.h"
#include "WrittenObjectsCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
QString Corpus()
{
    const QString dir = QString::fromStdString(RunPython(
        "import os, pydicom.data\nprint(os.path.dirname(pydicom.data.get_testdata_file('CT_small.dcm')))\n", QString()));
    return QFile::exists(dir + QStringLiteral("/CT_small.dcm")) ? dir : QString();
}

std::unique_ptr<CDicomFile> Template(const QString& path, const QStringList& elements)
{
    TemplateFixture(QStringList{"kdt", path} + elements);
    auto t = std::make_unique<CDicomFile>();
    EXPECT_TRUE(t->ReadTemplate(CStringA(path.toUtf8().constData()))) << path.toStdString();
    return t;
}
} // namespace

TEST(BatchWrittenObjects, ConversionsAndTemplatesAddNoVerifierErrorAndKeepTheStoredValues)
{
    const QString corpus = Corpus();
    if (corpus.isEmpty() || !writtenobjects::HaveVerifier()) GTEST_SKIP() << "no corpus or dciodvfy here";
    MacHomeScope home;
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("name.kdt")), syntax = dir.filePath(QStringLiteral("syntax.kdt"));
    TemplateModification renaming;
    renaming.modify = {Template(name, {"0010,0010=PN:NEW^NAME"}), true, true};
    TemplateModification recoding;
    recoding.modify = {Template(syntax, {"0002,0010=UI:1.2.840.10008.1.2.4.70"}), true, false};

    UIDRemapper remapper;
    using Route = std::function<bool(const std::string&, const std::string&)>;
    const struct
    {
        const char* route;
        const char* changed; // what the route changes, "" when only dciodvfy judges (a lossy coding)
        Route write;
    } routes[] = {
        {"to explicit little endian", "PixelData",
         [](const std::string& in, const std::string& out) { return TransferSyntaxConversion::ConvertToUncompressed(in, out, 0); }},
        {"to explicit big endian", "PixelData",
         [](const std::string& in, const std::string& out) { return TransferSyntaxConversion::ConvertToUncompressed(in, out, 1); }},
        {"to implicit little endian", "PixelData",
         [](const std::string& in, const std::string& out) { return TransferSyntaxConversion::ConvertToUncompressed(in, out, 2); }},
        {"to jpeg lossless", "PixelData",
         [](const std::string& in, const std::string& out) { return TransferSyntaxConversion::ConvertToCompressed(in, out, false, 0); }},
        {"to jpeg baseline", "",
         [](const std::string& in, const std::string& out) { return TransferSyntaxConversion::ConvertToCompressed(in, out, true, 90); }},
        // The ACR-NEMA file has no meta group: the one made on the way back names this system and the
        // data set's own SOP Instance UID.
        {"acr-nema and back", "PixelData,MediaStorageSOPInstanceUID,SourceApplicationEntityTitle",
         [](const std::string& in, const std::string& out)
         {
             const std::string nema = out + ".nema";
             const bool ok = TransferSyntaxConversion::ConvertDicom3ToNema2(in, nema) &&
                             TransferSyntaxConversion::ConvertNema2ToDicom3(nema, out);
             QFile::remove(QString::fromStdString(nema));
             return ok;
         }},
        {"template name", "PatientName",
         [&renaming](const std::string& in, const std::string& out)
         { return renaming.modifyPath(in, out, 0, renaming.imagesMustBeReplaced()) == TemplateModification::Outcome::Written; }},
        {"template syntax", "PixelData",
         [&recoding](const std::string& in, const std::string& out)
         { return recoding.modifyPath(in, out, 0, recoding.imagesMustBeReplaced()) == TemplateModification::Outcome::Written; }},
        {"new uids", "StudyInstanceUID,SeriesInstanceUID,SOPInstanceUID,MediaStorageSOPInstanceUID",
         [&remapper](const std::string& in, const std::string& out)
         {
             BatchModifyWork::UIDChoice choice;
             choice.changeStudy = choice.changeSeries = choice.changeInstance = true;
             return BatchModifyWork::modifyUIDs(CStringA(in.c_str()), CStringA(out.c_str()),
                                                remapper.next(CStringA(in.c_str()), CStringA(in.c_str())), choice);
         }},
        {"tag value", "PatientName",
         [](const std::string& in, const std::string& out)
         {
             return BatchModifyWork::modifyTagValue(CStringA(in.c_str()), CStringA(out.c_str()), 0x0010, 0x0010,
                                                    CStringA("NEW^VALUE"), CStringA(), BatchModifyWork::Condition::AnyValue)
                 .written;
         }},
    };
    std::string verify, values;
    int written = 0;
    for (const char* source : {"CT_small.dcm", "MR_small_RLE.dcm", "SC_rgb_rle.dcm", "ExplVR_BigEnd.dcm",
                               "MR_small_jp2klossless.dcm", "SC_ybr_full_422_uncompressed.dcm", "rtdose_1frame.dcm"})
    {
        const std::string input = (corpus + QLatin1Char('/') + QLatin1String(source)).toStdString();
        for (const auto& r : routes)
        {
            SCOPED_TRACE(std::string(source) + ": " + r.route);
            const std::string out = dir.filePath(QString::fromLatin1(source) + QLatin1Char('-') + QLatin1String(r.route)).toStdString();
            // A file already in the target coding is left alone, and says so.
            if (!r.write(input, out))
            {
                EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
                continue;
            }
            ++written;
            verify += writtenobjects::Line(input, r.route, out);
            if (*r.changed) values += writtenobjects::Line(input, r.route, out, r.changed);
        }
    }
    // Seven sources through ten routes, less what is refused: the three uncompressed syntaxes for the
    // four uncompressed sources (the window takes compressed files only), and the three JPEG codings for
    // the 32-bit dose, which no JPEG process holds.
    EXPECT_EQ(written, 7 * 10 - 4 * 3 - 3);
    // YBR sources through a syntax template of each lossless coding: the 4:2:2 file and a native
    // YBR_FULL one pydicom makes from the RGB run-length file. The stored samples are coded as YBR_FULL
    // (no colour transform, none in JPEG 2000 either), so pydicom (DCMTK for JPEG-LS) decodes the
    // source's values.
    const QString ybrFull = dir.filePath(QStringLiteral("ybr_full.dcm"));
    Python3Output({QStringLiteral("-c"), QStringLiteral("import sys, pydicom\n"
                                                 "from pydicom.pixel_data_handlers.util import convert_color_space\n"
                                                 "from pydicom.uid import ExplicitVRLittleEndian, generate_uid\n"
                                                 "ds = pydicom.dcmread(sys.argv[1] + '/SC_rgb_rle.dcm')\n"
                                                 "ds.PixelData = convert_color_space(ds.pixel_array, 'RGB', 'YBR_FULL').tobytes()\n"
                                                 "ds.PhotometricInterpretation, ds.PlanarConfiguration = 'YBR_FULL', 0\n"
                                                 "ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian\n"
                                                 "ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID = generate_uid()\n"
                                                 "ds.save_as(sys.argv[2], write_like_original=False)\n"),
                   corpus, ybrFull});
    ASSERT_TRUE(QFile::exists(ybrFull));
    std::vector<std::pair<QString, QString>> shown = {
        {corpus + QStringLiteral("/SC_ybr_full_422_uncompressed.dcm"),
         dir.filePath(QStringLiteral("SC_ybr_full_422_uncompressed.dcm-to jpeg lossless"))},
        {corpus + QStringLiteral("/SC_ybr_full_422_uncompressed.dcm"),
         dir.filePath(QStringLiteral("SC_ybr_full_422_uncompressed.dcm-template syntax"))}};
    for (const QString& input : {corpus + QStringLiteral("/SC_ybr_full_422_uncompressed.dcm"), ybrFull})
        for (const char* uid : {"1.2.840.10008.1.2.5", "1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.80",
                                "1.2.840.10008.1.2.4.90"})
        {
            SCOPED_TRACE(input.toStdString() + " to " + uid);
            const QString route = QStringLiteral("template ") + QLatin1String(uid);
            TemplateModification coding;
            coding.modify = {Template(dir.filePath(route + QStringLiteral(".kdt")),
                                      {QStringLiteral("0002,0010=UI:") + QLatin1String(uid)}),
                             true, false};
            const QString output = dir.filePath(QFileInfo(input).fileName() + QLatin1Char('-') + route);
            ASSERT_EQ(coding.modifyPath(input.toStdString(), output.toStdString(), 0, coding.imagesMustBeReplaced()),
                      TemplateModification::Outcome::Written);
            verify += writtenobjects::Line(input.toStdString(), route.toStdString(), output.toStdString());
            values += writtenobjects::Line(input.toStdString(), route.toStdString(), output.toStdString(), "PixelData");
            shown.emplace_back(input, output);
        }
    // Stored YBR samples coded as YBR_FULL are shown as the source is.
    for (const auto& [input, output] : shown)
    {
        SCOPED_TRACE(output.toStdString());
        CDicomFile source, coded;
        ASSERT_TRUE(source.ReadFile(CStringA(input.toUtf8().constData()), true));
        ASSERT_TRUE(coded.ReadFile(CStringA(output.toUtf8().constData()), true));
        EXPECT_STREQ(coded.GetPhotometricInterpretation(), "YBR_FULL");
        MCImage* a = source.GetImage(0);
        MCImage* b = coded.GetImage(0);
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->GetLineWidth() * a->GetHeight(), b->GetLineWidth() * b->GetHeight());
        EXPECT_EQ(std::memcmp(a->GetImageBits(), b->GetImageBits(), size_t(a->GetLineWidth()) * a->GetHeight()), 0);
    }
    writtenobjects::ExpectNoNewVerifierErrors(dir.filePath(QStringLiteral("verify.txt")), verify);
    writtenobjects::ExpectStoredValuesKept(dir.filePath(QStringLiteral("values.txt")), values);
}
