/*
 * Holds the common behaviour of the selection statistics windows, steered by two flags: m_kept
 * works on kept selections instead of current ones, and m_ultrasound measures with a region's
 * deltas instead of the pixel spacing. windowDidLoad connects the buttons the window has, loads
 * the table and then fills either the spacing fields or the region combo. Actions on kept
 * selections change the series first, then reload the table and refresh the buttons, because a row
 * number is the only link between the table and the series' list. Table exports build fresh rows
 * from the series and do not read the view.
 */
#include "NSSelectionInformationPanel.h"

#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CUSRegion.h"
#include "MCRegion.h"
#include "NSApplication.h"
#include "NSColorWell.h"
#include "NSComboBox.h"
#include "NSHelpManager.h"
#include "NSNumberFormatter.h"
#include "NSPhysicalDelta.h"
#include "NSPixelSpacing.h"
#include "NSSavePanel.h"
#include "NSTextField.h"
#include "NSUtilities.h"
#include "NSWindow.h"

#include <QFile>
#include <QPushButton>

// helpAnchor is stored as a bare pointer and must stay valid as long as the panel, as a string
// literal does. When ultrasound is true, table must really be a TableUSSelectionStatistics,
// because UltrasoundTable casts it without a run-time check.
NSSelectionInformationPanel::NSSelectionInformationPanel(NSString nibName,
                                                         std::unique_ptr<TableSelectionStatistics> table,
                                                         bool kept, bool ultrasound, const char* helpAnchor)
    : NSWindowController(std::move(nibName)), m_table(std::move(table)), m_kept(kept),
      m_ultrasound(ultrasound), m_helpAnchor(helpAnchor)
{
}

TableUSSelectionStatistics* NSSelectionInformationPanel::UltrasoundTable() const
{
    return m_ultrasound ? static_cast<TableUSSelectionStatistics*>(m_table.get()) : nullptr;
}

void NSSelectionInformationPanel::windowDidLoad()
{
    closeCode = 0;
    auto* view = outlet<NSTableView>("tableView");
    // The view is attached before the reload and the selection of the first row further down, so
    // that both have a view to act on.
    m_table->setTableView(view);
    // Only kept panels have buttons that depend on the selected row, so only they listen to the
    // selection.
    if (view && m_kept) view->setSelectionDidChangeAction([this] { onTableSelectionChanged(); });
    const std::pair<const char*, void (NSSelectionInformationPanel::*)()> actions[] = {
        {"buttonCalculator", &NSSelectionInformationPanel::onButtonCalculator},
        {"buttonExportToTextFile", &NSSelectionInformationPanel::onButtonExportToTextFile},
        {"buttonExportTableToTextFile", &NSSelectionInformationPanel::onButtonExportTableToTextFile},
        {"buttonHelp", &NSSelectionInformationPanel::onButtonHelp},
        {"buttonOK", &NSSelectionInformationPanel::onButtonOK},
        {"buttonRemove", &NSSelectionInformationPanel::onButtonRemove},
        {"buttonRemoveAll", &NSSelectionInformationPanel::onButtonRemoveAll},
        {"buttonSetAsSelection", &NSSelectionInformationPanel::onButtonSetAsSelection},
        {"buttonChangeColor", &NSSelectionInformationPanel::onButtonChangeColor},
        {"buttonSetPixelSpacingAndSliceThickness",
         &NSSelectionInformationPanel::onButtonSetPixelSpacingAndSliceThickness},
        {"buttonSetPhysicalDeltaXandY", &NSSelectionInformationPanel::onButtonSetPhysicalDeltaXandY},
    };
    // One list serves all forms of the panel: a button that a window does not contain gives a null
    // outlet and is skipped.
    for (const auto& [name, action] : actions)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this,
                             [this, action = action] { (this->*action)(); });
    // The calculator is whatever the user configured; without one the button has nothing to start.
    if (auto* calculator = outlet<QPushButton>("buttonCalculator"))
        calculator->setEnabled(NSUtilities::canLaunchCalculator());
    if (auto* combo = outlet<NSComboBox>("comboRegion")) combo->setAction([this] { onComboRegion(); });

    // The series goes in before the reload, and the reload comes before ShowBasis, which reads its
    // numbers from the table.
    m_table->setSeries(pSeries);
    m_table->reloadData();
    if (m_ultrasound)
        FillRegions();
    else
    {
        m_table->selectFirstRow();
        ShowBasis();
    }
    // In a kept panel the text export needs a selected row, so validateButtons decides. In the
    // other panels it covers the whole series and needs just one existing region.
    if (m_kept)
        validateButtons();
    else if (auto* exportButton = outlet<QPushButton>("buttonExportToTextFile"))
        exportButton->setEnabled(pSeries && pSeries->AnyRegionExists());
}

void NSSelectionInformationPanel::ShowBasis()
{
    // Shown as the measurements use them: with the pixel shape's correction.
    auto formatter = std::make_shared<NSNumberFormatter>();
    formatter->setNumberStyle(NSNumberFormatterDecimalStyle);
    // Up to nine decimals are shown, so a spacing such as 0.3515625, which needs seven, appears
    // unrounded.
    formatter->setMaximumFractionDigits(9);
    const SelectionBasis& basis = m_table->basis();
    const std::pair<const char*, double> fields[] = {{"textFieldPixelSpacingX", basis.x},
                                                     {"textFieldPixelSpacingY", basis.y},
                                                     {"textFieldSliceThickness", basis.t}};
    for (const auto& [name, value] : fields)
        if (auto* field = outlet<NSTextField>(name))
        {
            // The three fields share one formatter, which is set before the value so that the
            // value is written with it.
            field->setFormatter(formatter);
            field->setDoubleValue(value);
        }
}

void NSSelectionInformationPanel::onButtonOK()
{
    closeCode = 1;
    close();
}

void NSSelectionInformationPanel::windowWillClose()
{
    // The shared colour panel must not go on colouring a selection of a closed panel.
    if (auto* well = outlet<NSColorWell>("colorWell")) well->deactivate();
    // The loop is stopped only if it belongs to this window. After the close box closeCode is
    // still the 0 that runModal set.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(NSModalResponse(closeCode));
}

NSModalResponse NSSelectionInformationPanel::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    closeCode = 0; // an earlier OK does not make a later close box count as OK
    return NSApp->runModalForWindow(w);
}

void NSSelectionInformationPanel::onButtonCalculator()
{
    NSUtilities::launchCalculator();
}

void NSSelectionInformationPanel::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QString::fromLatin1(m_helpAnchor));
}

// ------------------------------------------------------------------------------------------ exports

void NSSelectionInformationPanel::SaveText(const QString& defaultName,
                                           const std::function<std::string()>& text)
{
    // The text callback runs only after the user has confirmed a non-empty path, so a cancelled
    // save builds nothing. It also runs before this method returns, which is why callers may
    // capture their local rows and basis by reference; storing it for later would leave those
    // references dangling.
    NSSavePanel panel = NSSavePanel::savePanel();
    panel.setNameFieldStringValue(defaultName);
    panel.setAllowedFileTypes({QStringLiteral("txt")});
    if (panel.runModal() != NSModalResponseOK) return;
    // The save panel is taken off the screen before the text is built, so it does not stand in
    // front of a warning.
    panel.close();
    panel.orderOut();
    const QString path = panel.URL().toLocalFile();
    if (path.isEmpty() || !WriteSelectionTextFile(QFile::encodeName(path).toStdString(), text()))
        NSUtilities::showWarningMessage(QStringLiteral("The file could not be created"));
}

void NSSelectionInformationPanel::onButtonExportToTextFile()
{
    if (!pSeries) return;
    if (!m_kept)
    {
        // The rows as they stand now, not as they were when the table last loaded.
        SelectionStatistics rows(SelectionSource::Current);
        rows.SetSeries(pSeries);
        rows.Reload();
        // The pointer only tells which form this is; the text itself comes from the fresh rows.
        if (TableUSSelectionStatistics* us = UltrasoundTable())
        {
            (void)us;
            // ChosenRegion is null when the combo stands on "None", so RegionBasis::Of has to
            // accept null.
            const RegionBasis region = RegionBasis::Of(ChosenRegion());
            SaveText(QString::fromLatin1(SelectionStatistics::kCurrentFileName),
                     [&] { return rows.UltrasoundTableText(region); });
        }
        else
        {
            const SelectionBasis basis = SelectionBasis::Of(pSeries);
            SaveText(QString::fromLatin1(SelectionStatistics::kCurrentFileName),
                     [&] { return rows.TableText(basis); });
        }
        return;
    }
    // The table row doubles as the index of the kept selection. GetSelection must succeed and also
    // deliver a mask before the pixels can be listed.
    const NSInteger row = m_table->firstSelectedRow();
    MCRegion* mask = nullptr;
    if (row < 0 || !pSeries->GetSelection((unsigned long)row, &mask) || !mask) return;
    SaveText(QString::fromStdString(SelectionStatistics::PixelListingFileName(pSeries)),
             [&] { return SelectionStatistics::PixelListing(pSeries, mask); });
}

void NSSelectionInformationPanel::onButtonExportTableToTextFile()
{
    if (!pSeries || !m_kept) return;
    // This writes the whole table of kept selections whatever row is selected, while
    // onButtonExportToTextFile lists the pixels of one.
    SelectionStatistics rows(SelectionSource::Kept);
    rows.SetSeries(pSeries);
    rows.Reload();
    const QString name = QString::fromLatin1(SelectionStatistics::kKeptFileName);
    if (m_ultrasound)
    {
        const RegionBasis region = RegionBasis::Of(ChosenRegion());
        SaveText(name, [&] { return rows.UltrasoundTableText(region); });
    }
    else
    {
        const SelectionBasis basis = SelectionBasis::Of(pSeries);
        SaveText(name, [&] { return rows.TableText(basis); });
    }
}

// ---------------------------------------------------------------------------------- kept selections

void NSSelectionInformationPanel::validateButtons()
{
    // The row decides all of these buttons, including Remove All, although that action does not
    // use the row.
    const NSInteger row = m_table->firstSelectedRow();
    const bool any = row >= 0;
    for (const char* name : {"buttonRemove", "buttonRemoveAll", "buttonExportToTextFile",
                             "buttonSetAsSelection", "buttonChangeColor"})
        if (auto* button = outlet<QPushButton>(name)) button->setEnabled(any);
    auto* well = outlet<NSColorWell>("colorWell");
    if (!well) return;
    well->setEnabled(any);
    MCRegion* mask = nullptr;
    // Without a mask the well keeps its earlier colour, and the action below is not installed
    // again.
    if (!any || !pSeries || !pSeries->GetSelection((unsigned long)row, &mask) || !mask) return;
    well->setAction([this] { changeROIColor(); });
    // The colour is packed as 0xRRGGBB. For 0xFF8000 the shifts give 255, 128 and 0, which become
    // 1.0, about 0.502 and 0.0.
    const unsigned c = unsigned(mask->GetColor());
    well->setColor(NSColor::colorWithCalibratedRed_green_blue_alpha(
        ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, 1));
}

void NSSelectionInformationPanel::onTableSelectionChanged()
{
    validateButtons();
}

void NSSelectionInformationPanel::onButtonRemove()
{
    const NSInteger row = m_table->firstSelectedRow();
    if (!pSeries || row < 0) return;
    pSeries->DeleteSelection((unsigned long)row);
    // Later selections move up after a removal: with three kept and row 1 deleted, the former row
    // 2 is now row 1. The table is reloaded before a row is selected again, so that row and index
    // agree.
    m_table->reloadData();
    m_table->selectFirstRow();
    // Called directly because removing the last selection leaves no row to select, and the buttons
    // must then be disabled.
    validateButtons();
}

void NSSelectionInformationPanel::onButtonRemoveAll()
{
    if (!pSeries) return;
    pSeries->DeleteAllSelections();
    m_table->reloadData();
    validateButtons();
}

void NSSelectionInformationPanel::onButtonSetAsSelection()
{
    const NSInteger row = m_table->firstSelectedRow();
    CDicomFrame* frame = pSeries ? pSeries->GetFrame() : nullptr;
    MCRegion* mask = nullptr;
    if (!frame || row < 0 || !pSeries->GetSelection((unsigned long)row, &mask) || !mask) return;
    // The mask belongs to the kept selection, so the frame has to receive it before
    // DeleteSelection removes that entry. Do not use mask after the deletion.
    frame->NewRegion(mask);
    pSeries->DeleteSelection((unsigned long)row);
    m_table->reloadData();
    m_table->selectFirstRow();
    validateButtons();
}

void NSSelectionInformationPanel::onButtonChangeColor()
{
    // This only connects the well to the colour panel; the picked colour arrives later through the
    // action installed in validateButtons, which runs changeROIColor.
    if (auto* well = outlet<NSColorWell>("colorWell")) well->activate();
}

void NSSelectionInformationPanel::changeROIColor()
{
    const auto* well = outlet<NSColorWell>("colorWell");
    // The row is read at the moment the colour changes, so a colour panel left open colours
    // whichever selection is current then.
    const NSInteger row = m_table->firstSelectedRow();
    MCRegion* mask = nullptr;
    if (!well || !pSeries || row < 0 || !pSeries->GetSelection((unsigned long)row, &mask) || !mask) return;
    const NSColor& colour = well->color();
    // Adding 0.5 rounds to the nearest step: 0.502 gives 128.51 and so 128, and 1.0 gives 255.5
    // and so 255. The mask keeps a component from spilling into its neighbour when the three are
    // packed.
    auto component = [](double v) { return int(v * 255 + 0.5) & 0xFF; };
    mask->SetColor(component(colour.redComponent()) << 16 | component(colour.greenComponent()) << 8 |
                   component(colour.blueComponent()));
}

// ------------------------------------------------------------------------------------- calibration

void NSSelectionInformationPanel::onButtonSetPixelSpacingAndSliceThickness()
{
    // A false result means nothing was applied, so table and fields are left alone.
    if (!NSPixelSpacing::applyToSeries(pSeries)) return;
    m_table->reloadData();
    m_table->selectFirstRow();
    ShowBasis();
}

CUSRegion* NSSelectionInformationPanel::ChosenRegion() const
{
    const auto* combo = outlet<NSComboBox>("comboRegion");
    // RegionChoice also supplied the combo's items, so their order must stay as FillRegions left
    // it for the item number to find the right region.
    return combo ? RegionChoice::RegionOfItem(pSeries, combo->indexOfSelectedItem()) : nullptr;
}

void NSSelectionInformationPanel::FillRegions()
{
    auto* combo = outlet<NSComboBox>("comboRegion");
    if (!combo) return;
    combo->removeAllItems();
    const RegionChoice choice = RegionChoice::Of(pSeries);
    for (const std::string& item : choice.items)
        combo->addItemWithObjectValue(QString::fromStdString(item));
    // Item 0 is "None", so fewer than two items means there is no region to choose. The combo is
    // left without a selection and onComboRegion does not run.
    if (combo->numberOfItems() < 2)
    {
        combo->selectItemAtIndex(-1);
        return;
    }
    combo->selectItemAtIndex(choice.initial);
    // Called directly so that the fields and the table match the initial item without waiting for
    // the user.
    onComboRegion();
}

void NSSelectionInformationPanel::onComboRegion()
{
    TableUSSelectionStatistics* table = UltrasoundTable();
    const auto* combo = outlet<NSComboBox>("comboRegion");
    if (!table || !combo) return;
    auto* fieldX = outlet<NSTextField>("textFieldPhysicalDeltaX");
    auto* fieldY = outlet<NSTextField>("textFieldPhysicalDeltaY");
    const NSInteger item = combo->indexOfSelectedItem();
    // "None" measures with no region: the deltas become 0 and the units empty, and the table is
    // reloaded with them.
    if (item == 0)
    {
        if (fieldX) fieldX->setStringValue(QStringLiteral("0.0"));
        if (fieldY) fieldY->setStringValue(QStringLiteral("0.0"));
        table->setUnitsX_andY(QString(), QString());
        table->setPhysicalDeltaX_andY(0, 0);
        table->reloadData();
        return;
    }
    const CUSRegion* region = ChosenRegion();
    // A combo without a usable selection leaves the fields and the table as they were.
    if (!region) return;
    if (fieldX) fieldX->setStringValue(QString::asprintf("%.6f", region->GetPhysicalDeltaX()));
    if (fieldY) fieldY->setStringValue(QString::asprintf("%.6f", region->GetPhysicalDeltaY()));
    // The fields show the region's own deltas, with 0.0125 written as 0.012500, while the table
    // takes the deltas and units that RegionBasis derives. Both must be set before the reload.
    const RegionBasis basis = RegionBasis::Of(region);
    table->setUnitsX_andY(QString::fromStdString(basis.unitsX), QString::fromStdString(basis.unitsY));
    table->setPhysicalDeltaX_andY(basis.dx, basis.dy);
    table->reloadData();
}

void NSSelectionInformationPanel::onButtonSetPhysicalDeltaXandY()
{
    if (!pSeries || !m_ultrasound) return;
    CUSRegion* region = ChosenRegion();
    NSPhysicalDelta sheet;
    QWidget* w = sheet.window();
    if (!w) return;
    NSWindow::beginSheet(window(), w);
    // Without a region the sheet opens with zeros, and its answer is dropped by the check after
    // the run.
    sheet.setDeltaX_andY(region ? region->GetPhysicalDeltaX() : 0, region ? region->GetPhysicalDeltaY() : 0);
    // The call blocks until the sheet is answered, which is why the sheet can be a local object.
    const NSModalResponse result = NSApp->runModalForWindow(w);
    // The sheet is detached before the result is judged, so OK, Cancel and an aborted run all
    // leave the panel without it. Its values can still be read below because the object lives
    // until the method returns.
    NSWindow::endSheet(window(), w);
    NSWindow::orderOut(w);
    // Only OK answers 1: an aborted run says nothing about new values.
    if (result != 1 || !region) return;
    double x = 0, y = 0;
    sheet.getDeltaX_andY(x, y);
    region->SetPhysicalDeltaX(x);
    region->SetPhysicalDeltaY(y);
    // The region already holds the new deltas, so this rereads them into the fields and reloads
    // the table.
    onComboRegion();
}
