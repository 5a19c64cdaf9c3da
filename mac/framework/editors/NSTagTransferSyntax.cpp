#include "NSTagTransferSyntax.h"

#include "EditorPanelSupport.h"
#include "NSTextField.h"

NSTagTransferSyntax::NSTagTransferSyntax(NSString nibName)
    : NSTagChoicePanel(std::move(nibName), "comboTransferSyntax", -1)
{
}

void NSTagTransferSyntax::windowDidLoad()
{
    offered.build(bSupportRLE, bSupportLossless);
    auto* combo = loadChoiceList();
    if (!combo) return;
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

NSString NSTagTransferSyntax::getTransferSyntax() const
{
    const long item = selection();
    return item < 0 ? NSString() : QString::fromStdString(offered.uid(item));
}
