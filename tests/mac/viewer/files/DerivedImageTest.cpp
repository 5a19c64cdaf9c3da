// A frame a user processed with an operation of the Filter or Image menus, written as a new object by
// Save As DICOM, Split To Individual DICOM Files and Merge To Single DICOM File: Image Type DERIVED\SECONDARY
// with its other values kept, a new SOP Instance UID and series, and the operation in the Derivation
// Description; frames nobody processed stay what they were. Checked with pydicom and dciodvfy.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "FilesTestSupport.h"
#include "FrameSplitting.h"
#include "ImageSaving.h"
#include "NSMacTestDriver.h"
#include "SeriesMerging.h"

#include <QDir>
#include <QProcess>
#include <QSet>

namespace
{
const QString kCT = QStringLiteral("/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm");
const QString kRGB = QStringLiteral("/usr/lib/python3/dist-packages/pydicom/data/test_files/SC_rgb_rle_2frame.dcm");

// "ImageType|DerivationDescription|SeriesInstanceUID|SOPInstanceUID|pixels equal to the source frame"
std::string Identity(const QString& written, const QString& source, int frame = 0)
{
    return RunPython("import sys, pydicom, numpy\n"
                     "out, src, k = sys.argv[1].split('|')\n"
                     "d, s = pydicom.dcmread(out), pydicom.dcmread(src)\n"
                     "a = s.pixel_array[int(k)] if int(getattr(s, 'NumberOfFrames', 1) or 1) > 1 else s.pixel_array\n"
                     "print('\\\\'.join(d.ImageType), d.get('DerivationDescription', '-'),\n"
                     "      'same-series' if d.SeriesInstanceUID == s.SeriesInstanceUID else d.SeriesInstanceUID,\n"
                     "      'same-sop' if d.SOPInstanceUID == s.SOPInstanceUID else 'new-sop',\n"
                     "      int(numpy.array_equal(d.pixel_array, a)), sep='|')\n",
                     written + "|" + source + "|" + QString::number(frame));
}

// The errors dciodvfy reports of a file, without the lines that name values.
QSet<QString> DciodvfyErrors(const QString& path)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("dciodvfy"), {path});
    EXPECT_TRUE(p.waitForFinished(60000));
    QSet<QString> errors;
    for (const QString& line : QString::fromUtf8(p.readAll()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Error"))) errors.insert(line.trimmed());
    return errors;
}

void ExpectNoNewErrors(const QString& written, const QString& source)
{
    const QSet<QString> had = DciodvfyErrors(source);
    for (const QString& error : DciodvfyErrors(written))
        EXPECT_TRUE(had.contains(error)) << written.toStdString() << ": " << error.toStdString();
}
} // namespace

TEST(DerivedImageTest, SaveAsDICOMOfAProcessedFrameIsDerivedAndAfterUndoItIsTheStoredFrameAgain)
{
    MacHomeScope home;
    QTemporaryDir out;
    auto series = ReadSeries({kCT});
    series->GetImage(0);
    series->FilterBlur();
    series->FilterSharpen();
    NSMacTestDriver driver;
    driver.panelAnswers.push_back(QStringList{out.filePath("processed.dcm")});
    ImageSaving::saveAsDICOM(series.get());
    const std::string processed = Identity(out.filePath("processed.dcm"), kCT);
    // Both operations, in order; the acquisition's value 3 stays.
    EXPECT_EQ(processed.substr(0, processed.find("|1.")), "DERIVED\\SECONDARY\\AXIAL|Blur, Sharpen");
    EXPECT_EQ(processed.substr(processed.size() - 10), "|new-sop|0") << processed;
    EXPECT_EQ(processed.find("same-series"), std::string::npos) << processed;
    ExpectNoNewErrors(out.filePath("processed.dcm"), kCT);

    // One step undone: only the first operation made the image.
    series->Undo();
    driver.panelAnswers.push_back(QStringList{out.filePath("blurred.dcm")});
    ImageSaving::saveAsDICOM(series.get());
    const std::string blurred = Identity(out.filePath("blurred.dcm"), kCT);
    EXPECT_EQ(blurred.substr(0, blurred.find("|1.")), "DERIVED\\SECONDARY\\AXIAL|Blur") << blurred;

    // Undone to the stored frame, then another operation: the undone ones are not named.
    series->Undo();
    driver.panelAnswers.push_back(QStringList{out.filePath("stored.dcm")});
    ImageSaving::saveAsDICOM(series.get());
    EXPECT_EQ(Identity(out.filePath("stored.dcm"), kCT), "ORIGINAL\\PRIMARY\\AXIAL|-|same-series|new-sop|1");
    series->InvertIntensity();
    driver.panelAnswers.push_back(QStringList{out.filePath("inverted.dcm")});
    ImageSaving::saveAsDICOM(series.get());
    const std::string inverted = Identity(out.filePath("inverted.dcm"), kCT);
    EXPECT_EQ(inverted.substr(0, inverted.find("|1.")), "DERIVED\\SECONDARY\\AXIAL|Invert") << inverted;
    EXPECT_TRUE(driver.alerts.empty());
}

TEST(DerivedImageTest, SplitAndMergeMarkOnlyWhatWasProcessed)
{
    MacHomeScope home;
    QTemporaryDir out;
    auto series = ReadSeries({kRGB});
    ASSERT_EQ(series->GetFrameCount(), 2u);
    series->GetImage(0);
    series->SetActiveFrame(1);
    series->GetImage(1);
    series->InvertIntensity();

    const FrameSplitting::Report report = FrameSplitting::splitSeries(series.get(), out.path());
    EXPECT_EQ(report.written, 2u);
    const QString first = FrameSplitting::outputPath(out.path(), kRGB.toUtf8().constData(), 0);
    const QString second = FrameSplitting::outputPath(out.path(), kRGB.toUtf8().constData(), 1);
    // The source says DERIVED already: the processed frame says how, in a series of its own.
    EXPECT_EQ(Identity(first, kRGB, 0), "DERIVED\\SECONDARY\\OTHER|-|same-series|new-sop|1");
    const std::string derived = Identity(second, kRGB, 1);
    EXPECT_EQ(derived.substr(0, derived.find("|1.")), "DERIVED\\SECONDARY\\OTHER|Invert") << derived;
    EXPECT_EQ(derived.substr(derived.size() - 10), "|new-sop|0") << derived;
    ExpectNoNewErrors(second, kRGB);

    // Two copies of the split files merged: the processed frame makes the merged object derived.
    auto pair = ReadSeries({first, second});
    for (unsigned long i = 0; i < pair->GetFrameCount(); ++i)
        pair->GetImage(i);
    pair->SetActiveFrame(0);
    pair->FilterBlur();
    SeriesMerging::Refusal refusal = SeriesMerging::Refusal::None;
    const std::unique_ptr<CDicomFile> merged = SeriesMerging::mergedFile(pair.get(), refusal);
    ASSERT_NE(merged, nullptr);
    ASSERT_TRUE(merged->WriteFile(CStringA(out.filePath("merged.dcm").toUtf8().constData())));
    EXPECT_EQ(RunPython("import sys, pydicom\n"
                        "d = pydicom.dcmread(sys.argv[1])\n"
                        "print('\\\\'.join(d.ImageType), d.DerivationDescription, sep='|')\n",
                        out.filePath("merged.dcm")),
              "DERIVED\\SECONDARY\\OTHER|Blur");
}
