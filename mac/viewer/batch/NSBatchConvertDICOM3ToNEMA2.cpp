/*
 * Runs the conversion through the shared batch window: Spec supplies the texts, the output suffix
 * and the test that picks files, and the button passes run() a callback for each file.
 */
#include "NSBatchConvertDICOM3ToNEMA2.h"

#include "TransferSyntaxConversion.h"

namespace
{
BatchWindowSpec Spec()
{
    BatchWindowSpec spec =
        BatchWindowSpec::withTexts("Converting", "converted", QStringLiteral("Batch Convert DICOM3 To NEMA2"),
                                   QStringLiteral("batch_convert_dicom3_to_nema2"),
                                   QStringLiteral("buttonConvert"), QStringLiteral("_n2.dcm"));
    spec.keep = &TransferSyntaxConversion::IsNotImplicitVRFile;
    return spec;
}
} // namespace

NSBatchConvertDICOM3ToNEMA2::NSBatchConvertDICOM3ToNEMA2(NSString nibName)
    : BatchFrame(std::move(nibName), Spec())
{
}

void NSBatchConvertDICOM3ToNEMA2::windowDidLoad()
{
    BatchFrame::windowDidLoad();
    connectButton("buttonConvert", &NSBatchConvertDICOM3ToNEMA2::onButtonConvert);
}

void NSBatchConvertDICOM3ToNEMA2::onButtonConvert()
{
    // Captures nothing, since both paths arrive in the BatchFile; the converter's result goes
    // straight back to run().
    run([](BatchFile& file)
        { return TransferSyntaxConversion::ConvertDicom3ToNema2(file.source, file.output); });
}
