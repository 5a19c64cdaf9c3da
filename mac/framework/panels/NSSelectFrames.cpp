/*
 * Lets the user mark frames of one file and previews a selected one. vSelected holds one mark per
 * frame number, and m_table holds a copy for the table to show; Mark changes both, and runModal
 * copies the marks afresh. Rows and frame numbers differ once a frame list is set, so FrameOfRow
 * translates a row before a mark or picture is touched. setDicomFile sizes the marks and so comes
 * before the run.
 */
#include "NSSelectFrames.h"

#include "CDicomFile.h"
#include "DicomImage.h"
#include "NSApplication.h"
#include "NSHelpManager.h"
#include "NSImage.h"
#include "NSUtilities.h"
#include "PanelPreview.h"

#include <QAbstractButton>
#include <QLabel>
#include <algorithm>

NSSelectFrames::NSSelectFrames(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSSelectFrames::~NSSelectFrames()
{
    // m_table is destroyed before the base class is, so the view must stop pointing at it first.
    if (auto* view = outlet<NSTableView>("tableView")) view->setDataSource(nullptr);
}

void NSSelectFrames::setDicomFile(CDicomFile* file)
{
    pFile = file;
    // A negative frame count gives no marks instead of a huge size. A null file leaves the old
    // marks in place, but Mark and the preview then do nothing.
    if (file) vSelected.assign(size_t(std::max<int32_t>(0, file->m_nFrames)), 0);
}

void NSSelectFrames::setFrameNumbers(std::vector<int> numbers)
{
    m_table.frames = std::move(numbers);
}

void NSSelectFrames::setHiddenRows(std::vector<char> hidden)
{
    m_table.hidden = std::move(hidden);
}

unsigned long NSSelectFrames::FrameOfRow(unsigned long row) const
{
    if (m_table.frames.empty()) return row;
    // With the list 0, 2, 5, row 1 gives frame 2. A row past the list or a negative entry gives
    // vSelected.size(), one more than the last frame, which the callers' size tests turn away.
    return row < m_table.frames.size() && m_table.frames[row] >= 0 ? (unsigned long)m_table.frames[row]
                                                                   : (unsigned long)vSelected.size();
}

void NSSelectFrames::windowDidLoad()
{
    const std::pair<const char*, void (NSSelectFrames::*)()> buttons[] = {
        {"buttonSelect", &NSSelectFrames::onButtonSelect},
        {"buttonDeselect", &NSSelectFrames::onButtonDeselect},
        {"buttonOK", &NSSelectFrames::onButtonOK},
        {"buttonCancel", &NSSelectFrames::onButtonCancel},
        {"buttonHelp", &NSSelectFrames::onButtonHelp},
    };
    for (const auto& [name, action] : buttons)
        if (auto* button = outlet<QAbstractButton>(name))
            QObject::connect(button, &QAbstractButton::clicked, this,
                             [this, action = action] { (this->*action)(); });
    // The copy is made before the table is shown, so its first rows already have their marks.
    m_table.vSelected = vSelected;
    ShowTableFromFirstRow(outlet<NSTableView>("tableView"), &m_table, [this] { onTableSelectionChanged(); });
    // Called directly, so the preview fits the starting selection even if showing the table
    // reported no change.
    onTableSelectionChanged();
}

std::vector<unsigned long> NSSelectFrames::selectedRows() const
{
    return SelectedTableRows(outlet<NSTableView>("tableView"));
}

void NSSelectFrames::onTableSelectionChanged()
{
    if (!pFile) return;
    const std::vector<unsigned long> rows = selectedRows();
    // The old picture goes first, so an empty selection or a row without a valid frame does not
    // leave a stale one.
    imageDicom.reset();
    // With several rows selected, the last one in the list decides the preview. The panel owns the
    // new picture through imageDicom.
    if (!rows.empty() && FrameOfRow(rows.back()) < vSelected.size())
        imageDicom.reset(DicomImage::getImage_ofFile(unsigned(FrameOfRow(rows.back())), pFile));
    ShowPreview();
}

void NSSelectFrames::ShowPreview()
{
    ShowFittedPicture(outlet<QLabel>("imageView"), imageDicom.get());
}

void NSSelectFrames::Mark(signed char value)
{
    if (!pFile) return;
    const std::vector<unsigned long> rows = selectedRows();
    if (rows.empty()) return;
    for (unsigned long r : rows)
    {
        const unsigned long frame = FrameOfRow(r);
        // The two copies are tested separately because the table's copy keeps its old size when
        // setDicomFile is called after it was made.
        if (frame < vSelected.size()) vSelected[frame] = value;
        if (frame < m_table.vSelected.size()) m_table.vSelected[frame] = value;
    }
    if (auto* view = outlet<NSTableView>("tableView")) view->reloadData();
}

void NSSelectFrames::onButtonSelect()
{
    Mark(1);
}

void NSSelectFrames::onButtonDeselect()
{
    Mark(0);
}

void NSSelectFrames::onButtonOK()
{
    // The marks decide, not the table's selection: rows that are only selected do not count until
    // Select has marked them.
    if (std::find(vSelected.begin(), vSelected.end(), 1) == vSelected.end())
    {
        NSUtilities::showWarningMessage(QStringLiteral("Please select one or more frames"));
        return;
    }
    closeCode = 1;
    close();
}

void NSSelectFrames::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSSelectFrames::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("edit_remove_frames"));
}

void NSSelectFrames::windowWillClose()
{
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSSelectFrames::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    // A second run shows the marks the caller reset in between.
    m_table.vSelected = vSelected;
    if (auto* view = outlet<NSTableView>("tableView")) view->reloadData();
    closeCode = 0; // an earlier OK does not make a later close box count as OK
    return NSApp->runModalForWindow(w);
}
