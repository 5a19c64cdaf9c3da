// Helpers of the file-writing tests: images written by pydicom, series read from them, the bytes of a
// file, and the fixture of the movie tests.
#pragma once

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DicomImage.h"
#include "MacTestSupport.h"
#include "NSMacTestDriver.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

// The start of a pydicom script that writes a signed 16-bit CT frame of size x size pixels to sys.argv[1]:
// its data set `d` up to the rescale and a 40/400 window; the script goes on with its samples `a`.
inline std::string SignedCTScript(int size, int slope, int intercept)
{
    return "import sys, numpy, pydicom\n"
           "from pydicom.dataset import Dataset, FileMetaDataset\n"
           "from pydicom.uid import ExplicitVRLittleEndian, generate_uid\n"
           "m = FileMetaDataset(); m.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.2'\n"
           "m.MediaStorageSOPInstanceUID = generate_uid(); m.TransferSyntaxUID = ExplicitVRLittleEndian\n"
           "d = Dataset(); d.file_meta = m; d.SOPClassUID = m.MediaStorageSOPClassUID\n"
           "d.SOPInstanceUID = m.MediaStorageSOPInstanceUID; d.Modality = 'CT'\n"
           "d.StudyInstanceUID = '1.2.3'; d.SeriesInstanceUID = '1.2.3.4'\n"
           "d.Rows = d.Columns = " + std::to_string(size) +
           "; d.SamplesPerPixel = 1; d.PhotometricInterpretation = 'MONOCHROME2'\n"
           "d.BitsAllocated = d.BitsStored = 16; d.HighBit = 15; d.PixelRepresentation = 1\n"
           "d.RescaleSlope = " + std::to_string(slope) + "; d.RescaleIntercept = " + std::to_string(intercept) +
           "; d.WindowCenter = 40; d.WindowWidth = 400\n";
}

// Writes an image with viewer_fixtures.py ("image PATH key=value...").
inline void WriteImage(const QString& path, const QStringList& options = {})
{
    const ProcessResult r =
        RunPython3(QStringList{QStringLiteral(QM_SOURCE_DIR "/tests/mac/viewer/viewer_fixtures.py"),
                               QStringLiteral("image"), path} +
                   options);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

// A series of the files as the viewer opens them: with their images, knowing their paths.
inline std::unique_ptr<CDicomSeries> ReadSeries(const QStringList& paths)
{
    std::vector<CDicomFile*> files;
    for (const QString& path : paths)
    {
        const CStringA p(path.toUtf8().constData());
        auto* file = new CDicomFile();
        if (!file->ReadFile(p, true))
        {
            delete file;
            ADD_FAILURE() << "cannot read " << path.toStdString();
            continue;
        }
        file->CreatePathStrings(p);
        files.push_back(file);
    }
    return std::make_unique<CDicomSeries>(files);
}

// Gives the file a Frame Time (0018,1063) of that many milliseconds, through pydicom.
inline void SetFrameTime(const QString& path, const char* ms)
{
    RunPython(std::string("import sys, pydicom\nd = pydicom.dcmread(sys.argv[1])\nd.FrameTime = '") + ms +
                  "'\nd.save_as(sys.argv[1])\n",
              path);
}

inline QByteArray Bytes(const QString& path)
{
    return FileBytes(path);
}

inline void Overwrite(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The tests of the movies the viewer writes: skipped without ffprobe, which reads the movies back;
// frames become pictures, and the defaults live in a private home.
class ViewerMovieTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            GTEST_SKIP() << "ffmpeg is not installed";
        DicomImage::installImageBridge();
    }
    MacHomeScope home;
};

// Open series of images written by the fixture, in the order they were opened; each file has its own
// SOP Instance UID "1.2.826.0.1.99.<series>.<file>" (both from 0).
struct OpenedSeries
{
    CDicomSeries* Open(int files, const QStringList& options)
    {
        QStringList paths;
        for (int i = 0; i < files; ++i)
        {
            paths << dir.filePath(QStringLiteral("s%1-%2.dcm").arg(owned.size()).arg(i));
            WriteImage(paths.back(),
                       options + QStringList{QStringLiteral("sop=1.2.826.0.1.99.%1.%2").arg(owned.size()).arg(i)});
        }
        owned.push_back(ReadSeries(paths));
        open.push_back(owned.back().get());
        return open.back();
    }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<CDicomSeries>> owned;
    std::vector<CDicomSeries*> open;
};

// A test of commands on open series of written files, with the windows the commands show answered by
// the test driver.
class OpenedSeriesTest : public ::testing::Test
{
  protected:
    // One open series of `files` images written with the options.
    CDicomSeries* Open(int files, const QStringList& options) { return opened.Open(files, options); }

    MacHomeScope home;
    NSMacTestDriver driver;
    OpenedSeries opened;
    std::vector<CDicomSeries*>& open = opened.open;
};

// The patient and study of the commands' files.
inline const QStringList kJane = {"name=Doe^Jane", "id=7", "stdate=20200101", "study=1.2.3.100"};
