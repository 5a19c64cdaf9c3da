#include "NSFrameHEXViewer.h"

#include "CDicomTag7FE0.h"
#include "HexViewerData.h"
#include "NSApplication.h"
#include "NSComboBox.h"
#include "NSHelpManager.h"
#include "NSSavePanel.h"
#include "NSTableView.h"
#include "NSUtilities.h"
#include "SelectionStatistics.h"

#include <QFile>

#include <string>
#include <string_view>

NSFrameHEXViewer::NSFrameHEXViewer(NSString nibName) : NSHexViewerBase(std::move(nibName)) {}

void NSFrameHEXViewer::initialize()
{
    NSHexViewerBase::initialize();
    pDicomTag = nullptr;
}

NSComboBox* NSFrameHEXViewer::comboFrame() const
{
    return outlet<NSComboBox>("comboFrame");
}

void NSFrameHEXViewer::windowDidLoad()
{
    NSHexViewerBase::windowDidLoad();
    if (NSHexView* grid = hexView()) grid->enableEditing(false);
    connectButton("buttonExportToFile", [this] { onButtonExportToFile(); });
    connectButton("buttonHelp", [this] { onButtonHelp(); });
    connectButton("buttonOK", [this] { onButtonOK(); });
    NSComboBox* combo = comboFrame();
    if (!pDicomTag || !combo) return;
    combo->removeAllItems();
    const unsigned long entries = HexViewerData::FrameEntryCount(pDicomTag);
    for (unsigned long i = 0; i < entries; ++i)
        combo->addItemWithObjectValue(QString::number(i));
    combo->setAction([this] { onComboFrameSelectionChanged(); });
    if (entries == 0) return;
    combo->selectItemAtIndex(0);
    onComboFrameSelectionChanged();
}

void NSFrameHEXViewer::windowWillClose()
{
    NSHexViewerBase::windowWillClose();
    pDicomTag = nullptr;
    NSApplication::sharedApplication()->stopModalWithCode(1);
}

void NSFrameHEXViewer::onComboFrameSelectionChanged()
{
    NSComboBox* combo = comboFrame();
    if (!combo || !pDicomTag) return;
    const NSInteger index = combo->indexOfSelectedItem();
    unsigned char* data = nullptr;
    uint64_t size = 0;
    if (index < 0 || !HexViewerData::FrameEntry(pDicomTag, (unsigned long)index, data, size)) return;
    // The bytes stay the element's: the grid only shows them.
    pData = data;
    nDataSize = size;
    if (NSHexView* grid = hexView()) grid->setEditorData_ofSize_updateOriginal(pData, nDataSize, true);
    showSize();
    hexValueChanged();
}

void NSFrameHEXViewer::hexValueChanged()
{
    if (NSTableView* table = readoutTable()) table->reloadData();
}

void NSFrameHEXViewer::exportBytes(const unsigned char* data, uint64_t size)
{
    if (!data || size == 0)
    {
        NSUtilities::showInformationMessage(QStringLiteral("There are no data for writing!"));
        return;
    }
    NSSavePanel panel = NSSavePanel::savePanel();
    panel.setAllowedFileTypes({QStringLiteral("bin")});
    if (panel.runModal() != NSModalResponseOK) return;
    // Written beside the target and renamed over it when complete, so a failed export keeps an
    // existing file; the umask decides the mode.
    const std::string path = QFile::encodeName(panel.URL().toLocalFile()).toStdString();
    if (!WriteSelectionTextFile(path, std::string_view(reinterpret_cast<const char*>(data), size_t(size))))
        NSUtilities::showWarningMessage(QStringLiteral("The file could not be created!"));
}

void NSFrameHEXViewer::onButtonExportToFile()
{
    exportBytes(pData, nDataSize);
    bringToFront();
}

void NSFrameHEXViewer::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("view_frame_with_hex_viewer"));
}

void NSFrameHEXViewer::onButtonOK()
{
    close();
}
