/*
 * Decodes each file that passes IsCompressedFile into the transfer syntax picked in the combo box.
 * The choice travels as a plain item number from selectedTransferSyntax() to
 * ConvertToUncompressed, and it is read again for each file.
 */
#include "NSBatchConvertToUncompressedDICOM.h"

#include "NSComboBox.h"
#include "TransferSyntaxConversion.h"

namespace
{
BatchWindowSpec Spec()
{
    BatchWindowSpec spec = BatchWindowSpec::withTexts(
        "Converting", "converted", QStringLiteral("Batch Convert To Uncompressed DICOM"),
        QStringLiteral("batch_convert_dicom_to_uncompressed_dicom"), QStringLiteral("buttonConvert"),
        QStringLiteral("_uc.dcm"));
    spec.keep = &TransferSyntaxConversion::IsCompressedFile;
    return spec;
}
} // namespace

NSBatchConvertToUncompressedDICOM::NSBatchConvertToUncompressedDICOM(NSString nibName)
    : BatchFrame(std::move(nibName), Spec())
{
}

void NSBatchConvertToUncompressedDICOM::windowDidLoad()
{
    BatchFrame::windowDidLoad();
    // Makes sure that an item is selected before the first run.
    if (auto* combo = outlet<NSComboBox>("comboTransferSyntax")) combo->selectItemAtIndex(0);
    connectButton("buttonConvert", &NSBatchConvertToUncompressedDICOM::onButtonConvert);
}

// The result is a position counted from 0, not a UID, so the order of the combo's items must match
// the numbering that ConvertToUncompressed expects. Reordering the items would change the output
// format without any error here.
long NSBatchConvertToUncompressedDICOM::selectedTransferSyntax() const
{
    if (const auto* combo = outlet<NSComboBox>("comboTransferSyntax"))
        return long(combo->indexOfSelectedItem());
    return m_item;
}

void NSBatchConvertToUncompressedDICOM::setSelectedTransferSyntax(long item)
{
    m_item = item;
    if (auto* combo = outlet<NSComboBox>("comboTransferSyntax")) combo->selectItemAtIndex(item);
}

void NSBatchConvertToUncompressedDICOM::onButtonConvert()
{
    run(
        [this](BatchFile& file)
        {
            return TransferSyntaxConversion::ConvertToUncompressed(file.source, file.output,
                                                                   selectedTransferSyntax());
        });
}
