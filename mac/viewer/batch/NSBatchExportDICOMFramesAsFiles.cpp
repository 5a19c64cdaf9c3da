/*
 * Splits multi-frame DICOM files into separate files through BatchExportWork::splitFrames(), which
 * calls back into this window to ask about cancelling and overwriting.
 */
#include "NSBatchExportDICOMFramesAsFiles.h"

#include "BatchExportWork.h"
#include "NSWaitProgressCancel.h"

NSBatchExportDICOMFramesAsFiles::NSBatchExportDICOMFramesAsFiles(NSString nibName)
    : BatchFrame(std::move(nibName), BatchWindowSpec::withTexts(
                                         "Exporting", "exported", QStringLiteral("Batch Export DICOM Frames"),
                                         QStringLiteral("batch_export_dicom_frames_as_dicom_files"),
                                         QStringLiteral("buttonExport")))
{
}

void NSBatchExportDICOMFramesAsFiles::windowDidLoad()
{
    BatchFrame::windowDidLoad();
    connectButton("buttonExport", &NSBatchExportDICOMFramesAsFiles::onButtonExport);
}

void NSBatchExportDICOMFramesAsFiles::onButtonExport()
{
    // One source can give many outputs, so permission is asked with mayWrite() for each output
    // path instead of once per source. Without a progress window the cancel callback answers false
    // and the export goes on.
    run(
        [this](BatchFile& file)
        {
            // Cancel is asked before every frame; each frame has its own overwrite question.
            const auto result = BatchExportWork::splitFrames(
                file.source.c_str(), baseName(file.source).c_str(),
                [this] { return progressWindow() && progressWindow()->isCanceled(); },
                [this](const CStringA& output) { return mayWrite(output.GetString()); });
            return result.done();
        });
}
