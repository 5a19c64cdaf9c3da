/*
 * Changes the visibility of a series' frames at once while the window is open and can put the
 * earlier state back. setSeries records that state in vcFrameVisible, and windowWillClose restores
 * it unless OK has set closeCode to 1. Table rows are used directly as actual frame indices, for
 * the buttons and for the preview. setSeries has to come before the window loads, because
 * windowDidLoad passes pSeries on to the table.
 */
#include "NSShowHideFrames.h"

#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DicomImage.h"
#include "NSApplication.h"
#include "NSHelpManager.h"
#include "NSImage.h"
#include "NSUtilities.h"
#include "PanelPreview.h"

#include <QAbstractButton>
#include <QLabel>
#include <algorithm>

NSShowHideFrames::NSShowHideFrames(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSShowHideFrames::~NSShowHideFrames()
{
    // The table view goes with the window; it must not ask a source that is already gone.
    if (auto* view = outlet<NSTableView>("tableView")) view->setDataSource(nullptr);
}

void NSShowHideFrames::setSeries(CDicomSeries* series)
{
    pSeries = series;
    vcFrameVisible.clear();
    if (!series) return;
    // The count covers hidden frames too, so entry r of the record belongs to actual frame r. A
    // null series leaves the record empty.
    const unsigned long count = series->GetActualFrameCount();
    vcFrameVisible.reserve(count);
    for (unsigned long r = 0; r < count; ++r)
        vcFrameVisible.push_back(series->IsVisibleFrame(r));
}

void NSShowHideFrames::windowDidLoad()
{
    const std::pair<const char*, void (NSShowHideFrames::*)()> buttons[] = {
        {"buttonShow", &NSShowHideFrames::onButtonShow},
        {"buttonHide", &NSShowHideFrames::onButtonHide},
        {"buttonShowAll", &NSShowHideFrames::onButtonShowAll},
        {"buttonCancel", &NSShowHideFrames::onButtonCancel},
        {"buttonOK", &NSShowHideFrames::onButtonOK},
        {"buttonHelp", &NSShowHideFrames::onButtonHelp},
    };
    for (const auto& [name, action] : buttons)
        if (auto* button = outlet<QAbstractButton>(name))
            QObject::connect(button, &QAbstractButton::clicked, this,
                             [this, action = action] { (this->*action)(); });
    m_table.setSeries(pSeries);
    ShowTableFromFirstRow(outlet<NSTableView>("tableView"), &m_table, [this] { onTableSelectionChanged(); });
    // Called directly so that the preview has a defined state before the user selects anything.
    onTableSelectionChanged();
}

std::vector<unsigned long> NSShowHideFrames::selectedRows() const
{
    return SelectedTableRows(outlet<NSTableView>("tableView"));
}

void NSShowHideFrames::onTableSelectionChanged()
{
    if (!pSeries) return;
    const std::vector<unsigned long> rows = selectedRows();
    // The old picture is dropped first, so an empty selection or a missing frame clears the
    // preview. With several rows selected, the last one is shown.
    imageDicom.reset();
    if (!rows.empty())
        if (CDicomFrame* frame = pSeries->GetActualFrame(rows.back()))
            imageDicom.reset(DicomImage::getImage(frame->GetImage()));
    ShowPreview();
}

void NSShowHideFrames::ShowPreview()
{
    ShowFittedPicture(outlet<QLabel>("imageView"), imageDicom.get());
}

void NSShowHideFrames::onButtonShow()
{
    if (!pSeries) return;
    const std::vector<unsigned long> rows = selectedRows();
    if (rows.empty()) return;
    // Showing frames cannot leave the series without a visible one, so no check like the one in
    // onButtonHide is needed.
    for (unsigned long r : rows)
        pSeries->SetFrameVisibility(r, true);
    if (auto* view = outlet<NSTableView>("tableView")) view->reloadData();
}

void NSShowHideFrames::onButtonHide()
{
    if (!pSeries) return;
    const std::vector<unsigned long> rows = selectedRows();
    if (rows.empty()) return;
    const unsigned long count = pSeries->GetActualFrameCount();
    // The result is tried on a copy first, so a refusal leaves the series untouched. With four
    // frames of which 0 and 2 are visible, hiding rows 0 and 2 leaves none and is refused; hiding
    // 0 and 1 leaves frame 2 and goes ahead.
    std::vector<bool> visible(count);
    for (unsigned long r = 0; r < count; ++r)
        visible[r] = pSeries->IsVisibleFrame(r);
    for (unsigned long r : rows)
        if (r < count) visible[r] = false;
    if (std::find(visible.begin(), visible.end(), true) == visible.end())
    {
        NSUtilities::showInformationMessage(QStringLiteral("Please keep at least one frame visible"));
        return;
    }
    for (unsigned long r : rows)
        pSeries->SetFrameVisibility(r, false);
    if (auto* view = outlet<NSTableView>("tableView")) view->reloadData();
}

void NSShowHideFrames::onButtonShowAll()
{
    if (!pSeries) return;
    const unsigned long count = pSeries->GetActualFrameCount();
    for (unsigned long r = 0; r < count; ++r)
        pSeries->SetFrameVisibility(r, true);
    if (auto* view = outlet<NSTableView>("tableView")) view->reloadData();
}

void NSShowHideFrames::Restore()
{
    if (!pSeries) return;
    // The loop runs over the recorded entries, so only frames known when setSeries ran are put
    // back.
    for (unsigned long r = 0; r < vcFrameVisible.size(); ++r)
        pSeries->SetFrameVisibility(r, vcFrameVisible[r]);
    if (auto* view = outlet<NSTableView>("tableView")) view->reloadData();
}

void NSShowHideFrames::onButtonCancel()
{
    if (!pSeries) return;
    closeCode = 0;
    close();
}

void NSShowHideFrames::onButtonOK()
{
    if (!pSeries) return;
    // Set before close(), since windowWillClose reads it to decide whether the changes stay.
    closeCode = 1;
    close();
}

void NSShowHideFrames::onButtonHelp()
{
    if (!pSeries) return;
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("image_show_hide_frames"));
}

void NSShowHideFrames::windowWillClose()
{
    // The close box is Cancel: only OK keeps the changes.
    if (closeCode != 1) Restore();
    // Any restoring is done by now, so the caller of runModal resumes with the final visibility.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSShowHideFrames::runModal()
{
    QWidget* w = window();
    // Without a window the answer is 0, the same as Cancel, and no frame has been changed.
    if (!w) return 0;
    closeCode = 0; // an earlier OK does not make a later close box count as OK
    return NSApp->runModalForWindow(w);
}
