/*
 * Reads a chosen file from disk with the tolerant reader and hands the result to the base viewer,
 * which shows it from bytes of its own. The open panel and the recent list both go through
 * openFile, and OK calls it with an empty path to clear the panel before closing. The state of the
 * Copy button is worked out from the tree's selection, so it is refreshed after a file is opened
 * and whenever the selection handler runs.
 */
#include "NSDicomFileHEXViewer.h"

#include "CDicomFile.h"
#include "CDicomTag.h"
#include "NSComboBox.h"
#include "NSHexRecentFiles.h"
#include "NSOpenPanel.h"
#include "NSOutlineView.h"
#include "NSPasteboard.h"
#include "NSUtilities.h"

#include <QFile>
#include <QPushButton>

#include <cstdio>
#include <sys/stat.h>

NSDicomFileHEXViewer::NSDicomFileHEXViewer(NSString nibName) : NSDicomHeaderHEXViewer(std::move(nibName)) {}

NSComboBox* NSDicomFileHEXViewer::comboRecentFiles() const
{
    return outlet<NSComboBox>("comboRecentFiles");
}

QPushButton* NSDicomFileHEXViewer::buttonCopyValue() const
{
    return outlet<QPushButton>("buttonCopyValue");
}

void NSDicomFileHEXViewer::windowDidLoad()
{
    NSDicomHeaderHEXViewer::windowDidLoad();
    recentFiles = NSHexRecentFiles::load();
    if (NSComboBox* combo = comboRecentFiles())
    {
        NSHexRecentFiles::fill(combo, recentFiles);
        combo->setAction([this] { onComboFileSelectionChanged(); });
    }
    connectButton("buttonSelectFile", [this] { OnButtonSelectFile(); });
    connectButton("buttonCopyValue", [this] { onButtonCopyValue(); });
    enableButton();
}

bool NSDicomFileHEXViewer::openFile(const NSString& path)
{
    if (path.isEmpty())
    {
        setDicomFile(nullptr);
        return true;
    }
    // A file that cannot be opened for reading leaves what is shown as it is.
    FILE* stream = std::fopen(QFile::encodeName(path).constData(), "rb");
    // On POSIX systems fopen with "rb" also succeeds on a directory, so the open stream must prove
    // to be a regular file. Closing it and nulling the pointer sends both kinds of failure through
    // the one warning below.
    struct stat info = {};
    if (stream && (fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode)))
    {
        std::fclose(stream);
        stream = nullptr;
    }
    if (!stream)
    {
        NSUtilities::showWarningMessage(QStringLiteral("The file could not be read!"));
        return false;
    }
    // A local is enough, because ShowDataSet serialises it into a buffer that the panel keeps and
    // parses again.
    CDicomFile file;
    // A file that does not parse in full shows what the tolerant reader kept of it.
    file.ReadFileChecker(stream);
    std::fclose(stream);
    // The file's own bytes: nothing is re-encoded for the network.
    ShowDataSet(&file, true);
    return true;
}

void NSDicomFileHEXViewer::OnButtonSelectFile()
{
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setAllowsMultipleSelection(false);
    if (panel.runModal() == NSModalResponseOK)
    {
        const NSString path = panel.URL().toLocalFile();
        // The && keeps a file that failed to open from being added to the list.
        if (openFile(path) && NSHexRecentFiles::add(recentFiles, path))
            if (NSComboBox* combo = comboRecentFiles()) combo->addItemWithObjectValue(path);
        if (NSComboBox* combo = comboRecentFiles())
        {
            // The index in recentFiles is used as the row of the combo box, so the two must keep
            // the same order. A path that was refused and not listed before gives -1 and leaves
            // the selection alone.
            const NSInteger index = recentFiles.indexOf(path);
            if (index >= 0) combo->selectItemAtIndex(index);
        }
        enableButton();
    }
    bringToFront();
}

void NSDicomFileHEXViewer::onComboFileSelectionChanged()
{
    NSComboBox* combo = comboRecentFiles();
    if (!combo) return;
    const NSString path = combo->stringValue();
    if (path.isEmpty()) return;
    openFile(path);
    enableButton();
}

NSString NSDicomFileHEXViewer::SelectedValueText() const
{
    NSOutlineView* outline = outlineView();
    auto* node =
        outline ? dynamic_cast<NSDicomTagNode*>(outline->itemAtRow(outline->selectedRow())) : nullptr;
    if (!node || !node->getDicomTag()) return NSString();
    // ISO_IR 100 is the DICOM term for Latin-1, which is why fromLatin1 decodes the bytes; the two
    // must change together.
    return QString::fromLatin1(node->getDicomTag()->DataToCString(CStringA("ISO_IR 100")).GetString());
}

void NSDicomFileHEXViewer::onButtonCopyValue()
{
    const NSString text = SelectedValueText();
    // Returning before clearContents keeps what the pasteboard already held.
    if (text.isEmpty()) return;
    NSPasteboard& pasteboard = NSPasteboard::generalPasteboard();
    pasteboard.clearContents();
    pasteboard.writeObjects({text});
}

void NSDicomFileHEXViewer::enableButton()
{
    if (QPushButton* button = buttonCopyValue()) button->setEnabled(!SelectedValueText().isEmpty());
}

void NSDicomFileHEXViewer::onTreeSelectionChanged()
{
    enableButton();
    NSDicomHeaderHEXViewer::onTreeSelectionChanged();
}

void NSDicomFileHEXViewer::onButtonOK()
{
    openFile(NSString());
    closeCode = 1;
    close();
}
