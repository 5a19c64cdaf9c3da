/*
 * Shows the ultrasound regions of the series' file and turns the user's choice straight into the
 * file's current region. pSeries has to be set before windowDidLoad runs, because the region list
 * is filled there and nowhere else. From then on the combo's action drives everything: it fills
 * the fields, stores the index in the file and redraws the views. OK only closes the window, and
 * windowWillClose is what ends the modal loop started by runModal.
 */
#include "NSViewUSRegionDetails.h"

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CUSRegion.h"
#include "NSApplication.h"
#include "NSComboBox.h"
#include "NSTextField.h"
#include "SelectionStatistics.h"
#include "ViewerDelegate.h"

#include <QAbstractButton>
#include <iterator>

namespace
{
// A code beyond the end of the name table gives "?" instead of reading past the array; being
// unsigned, it needs no lower bound.
QString SpatialFormatName(unsigned code)
{
    return code < std::size(CUSRegion::SpatialFormat) ? QString::fromUtf8(CUSRegion::SpatialFormat[code])
                                                      : QStringLiteral("?");
}
} // namespace

NSViewUSRegionDetails::NSViewUSRegionDetails(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSViewUSRegionDetails::windowDidLoad()
{
    for (const char* name : {"textFieldSpatialFormat", "textFieldPhysicalUnitsX", "textFieldPhysicalUnitsY",
                             "textFieldPhysicalDeltaX", "textFieldPhysicalDeltaY"})
        if (auto* field = outlet<NSTextField>(name)) field->setEditable(false);
    if (auto* ok = outlet<QAbstractButton>("buttonOK"))
        QObject::connect(ok, &QAbstractButton::clicked, this, [this] { onButtonOK(); });
    auto* combo = outlet<NSComboBox>("comboRegion");
    if (combo) combo->setAction([this] { onComboSpatialFormat(); });
    CDicomFile* file = pSeries ? pSeries->GetDicomFile() : nullptr;
    // OK is connected before this return, so the button still closes the window when there is no
    // series, file or combo.
    if (!file || !combo) return;
    // The list numbers regions from 1 while the file counts from 0: region 0 is listed as "1:
    // ...".
    for (unsigned long i = 0; i < file->GetUSRegionCount(); ++i)
        if (const CUSRegion* region = file->GetUSRegion(i))
            combo->addItemWithObjectValue(
                QString::asprintf("%ld: %s", long(i + 1), RegionBasis::DataTypeName(region->GetDataType()).c_str()));
    combo->selectItemAtIndex(NSInteger(file->GetCurrentUSRegion()));
    // Fills the fields directly, so that the opening state does not depend on the selection above
    // running the combo's action.
    setTextFieldData(file->GetUSRegion(file->GetCurrentUSRegion()));
}

void NSViewUSRegionDetails::setTextFieldData(const CUSRegion* region)
{
    const auto show = [this](const char* name, const QString& text)
    {
        if (auto* field = outlet<NSTextField>(name)) field->setStringValue(text);
    };
    // Emptying the fields keeps the values of the region shown before from standing beside a
    // choice that has none.
    if (!region)
    {
        for (const char* name : {"textFieldSpatialFormat", "textFieldPhysicalUnitsX", "textFieldPhysicalUnitsY",
                                 "textFieldPhysicalDeltaX", "textFieldPhysicalDeltaY"})
            show(name, QString());
        return;
    }
    show("textFieldSpatialFormat", SpatialFormatName(region->GetSpatialFormat()));
    show("textFieldPhysicalUnitsX", QString::fromStdString(RegionBasis::UnitText(region->GetUnitsX())));
    show("textFieldPhysicalUnitsY", QString::fromStdString(RegionBasis::UnitText(region->GetUnitsY())));
    // "%f" keeps six decimals, so a delta of 0.0012345678 reads 0.001235.
    show("textFieldPhysicalDeltaX", QString::asprintf("%f", region->GetPhysicalDeltaX()));
    show("textFieldPhysicalDeltaY", QString::asprintf("%f", region->GetPhysicalDeltaY()));
}

void NSViewUSRegionDetails::onComboSpatialFormat()
{
    auto* combo = outlet<NSComboBox>("comboRegion");
    CDicomFile* file = pSeries ? pSeries->GetDicomFile() : nullptr;
    // The index is tested while still signed: -1, no selection, would turn into a huge region
    // number in the cast below.
    if (!combo || !file || combo->indexOfSelectedItem() < 0) return;
    const auto index = (unsigned long)combo->indexOfSelectedItem();
    setTextFieldData(file->GetUSRegion(index));
    file->SetCurrentUSRegion(index);
    // Comes after SetCurrentUSRegion, so that the views are redrawn with the new region already in
    // place.
    if (ViewerDelegate* shell = ViewerDelegate::current()) shell->redrawViews();
}

void NSViewUSRegionDetails::onButtonOK()
{
    close();
}

void NSViewUSRegionDetails::windowWillClose()
{
    // Stops the modal loop only if it belongs to this window; otherwise closing this one would end
    // another window's session.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(1);
}

NSModalResponse NSViewUSRegionDetails::runModal()
{
    QWidget* w = window();
    // 0 means there was no window to run, which the caller can tell from the 1 given by
    // windowWillClose.
    return w ? NSApp->runModalForWindow(w) : 0;
}
