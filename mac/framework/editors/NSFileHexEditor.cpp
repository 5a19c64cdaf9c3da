#include "NSFileHexEditor.h"

#include "HexFileRead.h"
#include "NSComboBox.h"
#include "NSHelpManager.h"
#include "NSHexRecentFiles.h"
#include "NSUtilities.h"

#include <QFile>
#include <QPushButton>

#include <cstdlib>

NSFileHexEditor::NSFileHexEditor(NSString nibName) : NSTagHexEditor(std::move(nibName)) {}

NSFileHexEditor::~NSFileHexEditor()
{
    std::free(m_closedBuffer ? m_closedBuffer : CurrentBuffer());
}

NSComboBox* NSFileHexEditor::comboRecentFiles() const
{
    return outlet<NSComboBox>("comboRecentFiles");
}

unsigned char* NSFileHexEditor::CurrentBuffer() const
{
    unsigned char* current = pData;
    if (NSHexView* grid = isWindowLoaded() ? hexView() : nullptr)
        grid->getEditorData_andSize(&current, nullptr);
    return current;
}

void NSFileHexEditor::windowDidLoad()
{
    NSTagHexEditor::windowDidLoad();
    recentFiles = NSHexRecentFiles::load();
    NSHexRecentFiles::fill(comboRecentFiles(), recentFiles);
    if (NSComboBox* combo = comboRecentFiles()) combo->setAction([this] { onComboFileSelectionChanged(); });
    connectButton("buttonSelectFile", [this] { OnButtonSelectFile(); });
    // Help opens this panel's page in place of the value editor's.
    if (auto* help = outlet<QPushButton>("buttonHelp"))
    {
        QObject::disconnect(help, &QPushButton::clicked, this, nullptr);
        connectButton("buttonHelp", [this] { onButtonHelp(); });
    }
}

void NSFileHexEditor::windowWillClose()
{
    unsigned char* current = CurrentBuffer();
    NSTagHexEditor::windowWillClose();
    m_closedBuffer = current;
}

bool NSFileHexEditor::openFile(const NSString& path)
{
    HexFileRead::Result file = HexFileRead::Read(std::string(QFile::encodeName(path).constData()));
    if (file.status == HexFileRead::Status::CannotOpen) return false;
    unsigned char* previous = CurrentBuffer();
    // The new buffer becomes what Restore gives back.
    setData_ofSize(file.data, file.size);
    if (!file.data && !previous && isWindowLoaded())
        if (NSHexView* grid = hexView()) grid->setEditorData_ofSize_updateOriginal(nullptr, 0, true);
    std::free(previous);
    if (file.status == HexFileRead::Status::NoMemory)
        NSUtilities::showWarningMessage(QStringLiteral("The file is too large to be held in memory!"));
    return true;
}

void NSFileHexEditor::OnButtonSelectFile()
{
    const NSString path = NSHexRecentFiles::chooseFile();
    if (!path.isEmpty())
    {
        if (!openFile(path))
            NSUtilities::showWarningMessage(QStringLiteral("The file could not be read!"));
        else
            NSHexRecentFiles::remember(recentFiles, comboRecentFiles(), path);
    }
    bringToFront();
}

void NSFileHexEditor::onComboFileSelectionChanged()
{
    NSComboBox* combo = comboRecentFiles();
    if (!combo) return;
    const NSString path = combo->itemObjectValueAtIndex(combo->indexOfSelectedItem());
    if (path.isEmpty()) return;
    // A path that is gone now fails like any unreadable file and stays in the list.
    if (!openFile(path)) NSUtilities::showWarningMessage(QStringLiteral("The file could not be read!"));
}

void NSFileHexEditor::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("utilities_file_hex_editor"));
}
