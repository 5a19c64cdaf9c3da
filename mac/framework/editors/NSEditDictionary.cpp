#include "NSEditDictionary.h"

#include "DictionaryFile.h"
#include "EditorPanelSupport.h"
#include "NSAddDictionaryItem.h"
#include "NSBox.h"
#include "NSHelpManager.h"
#include "NSTableView.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"

#include <QFile>
#include <QFileInfo>

namespace
{
std::string LocalPath(const NSString& path)
{
    return QFile::encodeName(path).toStdString();
}
} // namespace

NSEditDictionary::NSEditDictionary(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSEditDictionary::windowDidLoad()
{
    closeCode = 0;
    if (auto* box = outlet<NSBox>("boxDictionary")) box->setTitle(QFileInfo(strPathName).fileName());
    readDictionary();
    tableEditDictionary.setHeader(&clHeader);
    if (auto* table = outlet<NSTableView>("tableView"))
    {
        table->setDataSource(&tableEditDictionary);
        table->setSelectionDidChangeAction([this] { onTableSelectionChanged(); });
    }
    EditorPanel::Wire(*this, "buttonInsertRow", [this] { onButtonInsertRow(); });
    EditorPanel::Wire(*this, "buttonDeleteRow", [this] { onButtonDeleteRow(); });
    EditorPanel::Wire(*this, "buttonHelp", [this] { onButtonHelp(); });
    EditorPanel::Wire(*this, "buttonCancel", [this] { onButtonCancel(); });
    EditorPanel::Wire(*this, "buttonOK", [this] { onButtonOK(); });
    Reload();
    if (unreadLines > 0)
        NSUtilities::showInformationMessage(
            unreadLines == 1
                ? LoadLocaleText(QStringLiteral("1 line of this dictionary file could not be read "
                                                "(its group and element are not "
                                                "hexadecimal numbers). It is left out and will "
                                                "not be written back."))
                : LoadLocaleText(QStringLiteral("%1 lines of this dictionary file could not be "
                                                "read (their group and element are "
                                                "not hexadecimal numbers). They are left out and "
                                                "will not be written back."))
                      .arg(unreadLines));
}

void NSEditDictionary::readDictionary()
{
    unreadLines = ReadDictionaryFile(LocalPath(strPathName), clHeader).unreadLines;
}

void NSEditDictionary::Reload()
{
    if (auto* table = outlet<NSTableView>("tableView"))
    {
        table->reloadData();
        table->selectRowIndexes_byExtendingSelection(NSIndexSet{0}, false);
    }
    enableDeleteRowButton();
}

void NSEditDictionary::enableDeleteRowButton()
{
    const auto* table = outlet<NSTableView>("tableView");
    if (auto* button = outlet<QAbstractButton>("buttonDeleteRow"))
        button->setEnabled(table && table->selectedRow() >= 0);
}

void NSEditDictionary::onButtonInsertRow()
{
    NSAddDictionaryItem item;
    if (item.runModal() == 0) return;
    AddDictionaryEntry(clHeader, item.getGroup(), item.getElement(), item.getVR().toStdString(),
                       item.getDescription().toStdString());
    Reload();
}

void NSEditDictionary::onButtonDeleteRow()
{
    const auto* table = outlet<NSTableView>("tableView");
    const NSInteger row = table ? table->selectedRow() : -1;
    if (row >= 0)
    {
        RemoveDictionaryEntry(clHeader, (unsigned long)row);
        Reload();
    }
    enableDeleteRowButton();
}

void NSEditDictionary::onButtonOK()
{
    std::string error;
    if (!WriteDictionaryFile(LocalPath(strPathName), clHeader, error))
    {
        // The old file is still there; the user may cancel or try again.
        NSUtilities::showWarningMessage(
            QString::fromStdString(error) +
            LoadLocaleText(QStringLiteral("\nThe dictionary file was not changed.")));
        return;
    }
    closeCode = 1;
    close();
}

void NSEditDictionary::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSEditDictionary::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(
        QStringLiteral("utilities_edit_dicom_dictionary"));
}

void NSEditDictionary::windowWillClose()
{
    EditorPanel::EndRun(*this, closeCode);
}

NSModalResponse NSEditDictionary::runModal()
{
    if (!window()) return 0;
    closeCode = 0;
    return EditorPanel::Run(*this);
}
