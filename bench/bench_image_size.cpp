// "&Image Size..." on a 512 x 512 x 300 16-bit series down to 256 x 256 with bilinear interpolation: the
// document's command with its dialog answered, beside scipy.ndimage.zoom (order 1) of the same volume in the
// same run. The series is read anew, outside the timing, before each resize. The command resizes the
// files in parallel while scipy runs one thread (and starts Python, imports scipy and reads the samples
// besides): the "one_core" twins run both on one processor (OneCore.h).
#include "BenchProcess.h"
#include "OneCore.h"
#include "CDialog.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDocumentCommands.h"
#include "CWinApp.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "OffscreenBench.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr unsigned kSide = 512, kFrames = 300;
const std::string kRaw = "/tmp/qm_bench_image_size.u16";
const std::string kFile = "/tmp/qm_bench_image_size.dcm";

// The volume as raw samples and as one multi-frame file, written once.
bool MakeInputs()
{
    static const bool made = []
    {
        std::vector<uint16_t> v(size_t(kSide) * kSide * kFrames);
        for (size_t k = 0; k < v.size(); ++k)
            v[k] = uint16_t((k * 2654435761u >> 18) % 4096);
        std::ofstream(kRaw, std::ios::binary)
            .write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * 2));
        const std::string script =
            "import sys, numpy as np\n"
            "from pydicom.dataset import FileDataset, FileMetaDataset\n"
            "from pydicom.uid import ExplicitVRLittleEndian, generate_uid\n"
            "v = np.fromfile(sys.argv[1], np.uint16)\n"
            "m = FileMetaDataset(); m.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7.3'\n"
            "m.MediaStorageSOPInstanceUID = generate_uid(); m.TransferSyntaxUID = ExplicitVRLittleEndian\n"
            "d = FileDataset(sys.argv[2], {}, file_meta=m, preamble=b'\\0' * 128)\n"
            "d.SOPClassUID = m.MediaStorageSOPClassUID; d.SOPInstanceUID = m.MediaStorageSOPInstanceUID\n"
            "d.Modality = 'OT'; d.StudyInstanceUID = generate_uid(); d.SeriesInstanceUID = generate_uid()\n"
            "d.Rows = d.Columns = 512; d.NumberOfFrames = 300; d.SamplesPerPixel = 1\n"
            "d.PhotometricInterpretation = 'MONOCHROME2'; d.BitsAllocated = d.BitsStored = 16\n"
            "d.HighBit = 15; d.PixelRepresentation = 0; d.PixelData = v.tobytes()\n"
            "d.is_little_endian = True; d.is_implicit_VR = False\n"
            "d.save_as(sys.argv[2], write_like_original=False)\n";
        return RunQuiet({"/usr/bin/python3", "-c", script, kRaw, kFile}) == 0;
    }();
    return made;
}

CDicomSeries* OpenSeries()
{
    auto* file = new CDicomFile();
    if (!file->ReadFile(CStringA(kFile.c_str()), false))
    {
        delete file;
        return nullptr;
    }
    file->CreatePathStrings(CStringA(kFile.c_str()));
    std::vector<CDicomFile*> files{file};
    auto* series = new CDicomSeries;
    if (!series->CreateFromFiles(files))
    {
        delete series;
        return nullptr;
    }
    // Decoded before the timing starts: the command resizes what the views already show.
    for (unsigned long i = 0; i < series->GetFrameCount(); ++i)
        series->GetFrame(i)->GetImage();
    return series;
}

void BM_ImageSizeCommand(benchmark::State& state)
{
    if (!MakeInputs()) return state.SkipWithError("inputs could not be made");
    CWinTestDriver driver;
    for (auto _ : state)
    {
        state.PauseTiming();
        CDicomDoc doc;
        doc.AddSeries(OpenSeries());
        driver.AnswerModal(
            [](CDialog& d)
            {
                qobject_cast<QLineEdit*>(d.GetDlgItem(2720)->GetWidget())->setText(QStringLiteral("50"));
                d.SendMessage(WM_COMMAND, MAKELONG(2720, EN_CHANGE), 0);
                d.SendMessage(WM_COMMAND, IDOK);
            });
        state.ResumeTiming();
        CDocumentCommands::OnImageSize(doc);
        state.PauseTiming();
        CDicomSeries* series = doc.GetActiveSeries();
        if (!series || series->GetFrame(0)->GetImage()->GetWidth() != 256)
            state.SkipWithError("the series was not resized");
        doc.CloseAllSeries();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ImageSizeCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// scipy's linear zoom of the same volume to 300 x 256 x 256; the time includes Python reading the samples.
void BM_ScipyZoomOrder1(benchmark::State& state)
{
    if (!MakeInputs()) return state.SkipWithError("inputs could not be made");
    const std::string script = "import sys, numpy as np\n"
                               "from scipy import ndimage\n"
                               "v = np.fromfile(sys.argv[1], np.uint16).reshape(300, 512, 512)\n"
                               "ndimage.zoom(v, (1, 0.5, 0.5), order=1)\n";
    for (auto _ : state)
        if (RunQuiet({"/usr/bin/python3", "-c", script, kRaw}) != 0) state.SkipWithError("zoom failed");
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ScipyZoomOrder1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_ONE_CORE(BM_ImageSizeCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_ONE_CORE(BM_ScipyZoomOrder1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks<QApplication>(argc, argv, InitWinApplication,
                                                []
                                                {
                                                    std::remove(kRaw.c_str());
                                                    std::remove(kFile.c_str());
                                                });
}
