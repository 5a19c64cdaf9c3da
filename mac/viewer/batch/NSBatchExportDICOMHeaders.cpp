/*
 * Wires the export button to a batch run whose step works out a text path for the source, asks
 * whether that path may be written and only then exports the header, handing the result back to
 * the run.
 */
#include "NSBatchExportDICOMHeaders.h"

#include "BatchExportWork.h"

NSBatchExportDICOMHeaders::NSBatchExportDICOMHeaders(NSString nibName)
    : BatchFrame(std::move(nibName),
                 BatchWindowSpec::withTexts("Exporting", "exported", QStringLiteral("Batch Export Headers"),
                                            QStringLiteral("batch_export_dicom_headers"),
                                            QStringLiteral("buttonExport")))
{
}

void NSBatchExportDICOMHeaders::windowDidLoad()
{
    BatchFrame::windowDidLoad();
    connectButton("buttonExport", &NSBatchExportDICOMHeaders::onButtonExport);
}

void NSBatchExportDICOMHeaders::onButtonExport()
{
    run(
        [](BatchFile& file)
        {
            // The window spec above names no output suffix, so the step builds its own path from
            // the source.
            const CStringA output = BatchExportWork::headerTextPath(baseName(file.source).c_str());
            // A file whose output the user keeps is not even read.
            if (!file.frame->mayWrite(output.GetString())) return false;
            return BatchExportWork::exportHeaderText(file.source.c_str(), output);
        });
}
