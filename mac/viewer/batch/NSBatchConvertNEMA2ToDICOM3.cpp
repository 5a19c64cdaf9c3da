/*
 * Gives BatchFrame the window texts, the "_p10.dcm" suffix and IsNema2File as the file test, then
 * converts each file that run() hands over with ConvertNema2ToDicom3.
 */
#include "NSBatchConvertNEMA2ToDICOM3.h"

#include "TransferSyntaxConversion.h"

namespace
{
BatchWindowSpec Spec()
{
    BatchWindowSpec spec =
        BatchWindowSpec::withTexts("Converting", "converted", QStringLiteral("Batch Convert NEMA2 To DICOM3"),
                                   QStringLiteral("batch_convert_nema2_to_dicom3_part10"),
                                   QStringLiteral("buttonConvert"), QStringLiteral("_p10.dcm"));
    // The test looks for NEMA2 files by a function of the same class that converts them, so
    // selection and conversion should be changed together.
    spec.keep = &TransferSyntaxConversion::IsNema2File;
    return spec;
}
} // namespace

NSBatchConvertNEMA2ToDICOM3::NSBatchConvertNEMA2ToDICOM3(NSString nibName)
    : BatchFrame(std::move(nibName), Spec())
{
}

void NSBatchConvertNEMA2ToDICOM3::windowDidLoad()
{
    BatchFrame::windowDidLoad();
    connectButton("buttonConvert", &NSBatchConvertNEMA2ToDICOM3::onButtonConvert);
}

void NSBatchConvertNEMA2ToDICOM3::onButtonConvert()
{
    // The conversion's own result is returned to run() as the outcome for that file; nothing is
    // kept between files.
    run([](BatchFile& file)
        { return TransferSyntaxConversion::ConvertNema2ToDicom3(file.source, file.output); });
}
