#include "NSTagNumber.h"

#include "CDicomTag.h"
#include "EditorPanelSupport.h"
#include "NSApplication.h"
#include "NSBox.h"
#include "NSIndexSet.h"
#include "NSTableColumn.h"
#include "NSTagValue.h"
#include "NSTextField.h"
#include "NSUtilities.h"

#include <QAbstractButton>

using EditorPanel::EndRun;
using EditorPanel::Run;
using EditorPanel::Wire;

namespace
{
QStringList ToStrings(const std::vector<std::string>& texts)
{
    QStringList out;
    out.reserve(qsizetype(texts.size()));
    for (const auto& t : texts)
        out << QString::fromStdString(t);
    return out;
}

} // namespace

QVariant NSTableNumberValue::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column, NSInteger row)
{
    if (!column || column->identifier() != QLatin1String("Value") || row < 0 || row >= arrayValues.size())
        return {};
    return arrayValues.at(row);
}

// ---------------------------------------------------------------------------------------------------------

NSTagNumber::NSTagNumber(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSTagNumber::windowDidLoad()
{
    closeCode = 0;
    Wire(*this, "buttonFirst", [this] { onButtonMoveFirst(); });
    Wire(*this, "buttonPrevious", [this] { onButtonMovePrevious(); });
    Wire(*this, "buttonNext", [this] { onButtonMoveNext(); });
    Wire(*this, "buttonLast", [this] { onButtonMoveLast(); });
    Wire(*this, "buttonInsert", [this] { onButtonInsert(); });
    Wire(*this, "buttonEdit", [this] { onButtonEdit(); });
    Wire(*this, "buttonDelete", [this] { onButtonDelete(); });
    Wire(*this, "buttonOK", [this] { onButtonOK(); });
    Wire(*this, "buttonCancel", [this] { onButtonCancel(); });
    auto* table = outlet<NSTableView>("tableView");
    if (table) {
        table->setDataSource(&tableNumberValue);
        table->setDoubleAction([this] { onButtonEdit(); });
        table->setSelectionDidChangeAction([this] { enableButtons(); });
    }
    if (!theTag) return;
    theDescription = QString::fromLatin1(theTag->GetDescription().GetString());
    if (auto* box = outlet<NSBox>("tagDescription")) box->setTitle(theDescription);
    list = TagNumberList(theTag);
    if (const auto title = TagNumbers::WindowTitle(list.vr); !title.empty())
        window()->setWindowTitle(QString::fromStdString(title));
    list.selected = -1;
    tableNumberValue.setValues(ToStrings(list.values));
    if (table) table->reloadData();
    enableButtons();
}

QStringList NSTagNumber::getValues() const { return ToStrings(list.values); }

void NSTagNumber::TakeSelection()
{
    const auto* table = outlet<NSTableView>("tableView");
    list.selected = table ? long(table->selectedRow()) : -1;
}

void NSTagNumber::Refresh()
{
    tableNumberValue.setValues(ToStrings(list.values));
    if (auto* table = outlet<NSTableView>("tableView")) {
        table->reloadData();
        if (list.hasRow(list.selected))
            table->selectRowIndexes_byExtendingSelection(NSIndexSet({NSUInteger(list.selected)}), false);
        else
            table->deselectAll();
    }
    enableButtons();
}

void NSTagNumber::enableButtons()
{
    TakeSelection();
    const auto set = [this](const char* name, bool on)
    {
        if (auto* b = outlet<QAbstractButton>(name)) b->setEnabled(on);
    };
    set("buttonEdit", list.canEdit());
    set("buttonDelete", list.canEdit());
    set("buttonFirst", list.canMoveUp());
    set("buttonPrevious", list.canMoveUp());
    set("buttonNext", list.canMoveDown());
    set("buttonLast", list.canMoveDown());
}

void NSTagNumber::onButtonMoveFirst()
{
    TakeSelection();
    if (list.hasRow(list.selected)) { list.moveFirst(); Refresh(); }
}

void NSTagNumber::onButtonMovePrevious()
{
    TakeSelection();
    if (list.movePrevious()) Refresh();
}

void NSTagNumber::onButtonMoveNext()
{
    TakeSelection();
    if (list.moveNext()) Refresh();
}

void NSTagNumber::onButtonMoveLast()
{
    TakeSelection();
    if (list.moveLast()) Refresh();
}

void NSTagNumber::onButtonInsert()
{
    if (!theTag) return;
    TakeSelection();
    list.insert();
    Refresh();
    onButtonEdit();
}

void NSTagNumber::onButtonEdit()
{
    TakeSelection();
    const long row = list.selected;
    if (!list.hasRow(row) || !TagNumbers::IsListVR(list.vr)) return;
    // The VR's panel refuses on OK a text that is not a number in the VR's range, so only numbers reach
    // the list.
    const auto panel = NSTagValuePanel::panelForVR(list.vr);
    if (!panel) return;
    panel->setStringValue_withCodePage_andDescription(CStringA(list.values[std::size_t(row)].c_str()), CStringA(),
                                                      CStringA(theDescription.toUtf8().constData()));
    if (panel->runModal() == 1) list.replace(row, panel->stringValue().toStdString());
    list.selected = row;
    Refresh();
    if (QWidget* w = window()) {
        w->raise();
        w->activateWindow();
    }
}

void NSTagNumber::onButtonDelete()
{
    TakeSelection();
    if (list.remove()) Refresh();
}

void NSTagNumber::onButtonOK()
{
    closeCode = 1;
    close();
}

void NSTagNumber::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSTagNumber::windowWillClose() { EndRun(*this, closeCode); }

NSModalResponse NSTagNumber::runModal() { return Run(*this); }

// ---------------------------------------------------------------------------------------------------------

NSTagNumberViewer::NSTagNumberViewer(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSTagNumberViewer::windowDidLoad()
{
    closeCode = 0;
    Wire(*this, "buttonOK", [this] { onButtonOK(); });
    auto* table = outlet<NSTableView>("tableView");
    if (table) table->setDataSource(&tableNumberValue);
    if (!theTag) return;
    theDescription = QString::fromLatin1(theTag->GetDescription().GetString());
    if (auto* box = outlet<NSBox>("tagDescription")) box->setTitle(theDescription);
    const std::string vr = theTag->GetVR().GetString();
    if (const auto title = TagNumbers::WindowTitle(vr); !title.empty())
        window()->setWindowTitle(QString::fromStdString(title));
    arrayValues = ToStrings(TagNumbers::Texts(theTag));
    tableNumberValue.setValues(arrayValues);
    if (table) table->reloadData();
}

void NSTagNumberViewer::onButtonOK()
{
    closeCode = 1;
    close();
}

void NSTagNumberViewer::windowWillClose() { EndRun(*this, closeCode); }

NSModalResponse NSTagNumberViewer::runModal() { return Run(*this); }
