#include "NSTagTransferSyntax.h"

#include "EditorPanelSupport.h"
#include "NSTextField.h"

NSTagTransferSyntax::NSTagTransferSyntax(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSTagTransferSyntax::windowDidLoad()
{
    closeCode = 0;
    offered.build(bSupportRLE, bSupportLossless);
    EditorPanel::Wire(*this, "buttonOK", [this] { onButtonOK(); });
    EditorPanel::Wire(*this, "buttonCancel", [this] { onButtonCancel(); });
    auto* combo = outlet<NSComboBox>("comboTransferSyntax");
    if (!combo) return;
    EditorPanel::ChoiceOnly(combo);
    combo->removeAllItems();
    for (std::size_t i = 0; i < offered.count(); ++i)
        combo->addItemWithObjectValue(QString::fromStdString(offered.uid(long(i))));
    combo->selectItemAtIndex(nSelection >= 0 ? offered.itemOfTablePosition(nSelection) : -1);
    combo->setDelegate(this);
    onComboSelectionChanged();
}

void NSTagTransferSyntax::onComboSelectionChanged()
{
    const long item = selection();
    if (item < 0) return;
    if (auto* text = outlet<NSTextField>("textFieldDescription"))
        text->setStringValue(QString::fromStdString(offered.name(item)));
}

long NSTagTransferSyntax::selection() const
{
    const auto* combo = outlet<NSComboBox>("comboTransferSyntax");
    return combo ? long(combo->indexOfSelectedItem()) : -1;
}

NSString NSTagTransferSyntax::getTransferSyntax() const
{
    const long item = selection();
    return item < 0 ? NSString() : QString::fromStdString(offered.uid(item));
}

void NSTagTransferSyntax::onButtonOK()
{
    closeCode = 1;
    close();
}

void NSTagTransferSyntax::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSTagTransferSyntax::windowWillClose() { EditorPanel::EndRun(*this, closeCode); }

NSModalResponse NSTagTransferSyntax::runModal() { return EditorPanel::Run(*this); }
