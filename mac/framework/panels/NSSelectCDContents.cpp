/*
 * Shows a DICOMDIR as a tree with check boxes and turns the ticks into a list of series records.
 * Loading the window fills m_tree from pDicomdir, which must therefore be set first, and hooks the
 * check-box column to onCheckboxChanged, which spreads a tick downwards and then recomputes the
 * nodes above. Create gathers the ticked series into vcSeries and closes with 1; Close empties
 * that list and closes with 0. The ticks live in the nodes, so the outline is reloaded after a
 * change.
 */
#include "NSSelectCDContents.h"

#include "CDicomDir.h"
#include "NSApplication.h"
#include "NSHelpManager.h"
#include "NSOutlineView.h"

#include <QPushButton>

namespace
{
// The nodes of an array; none for an array that was never set.
template <class T> const std::vector<T>& Items(const NSMutableArray<T>& array)
{
    // The function returns a reference, so the empty vector must outlive the call; there is one
    // for each element type.
    static const std::vector<T> none;
    return array ? *array : none;
}

void Tick(NSTreeContent* content, bool on)
{
    // A node without content has nowhere to keep a tick and is passed over.
    if (content) content->bSelected = on;
}

void TickSeries(NSStudyNode& study, bool on)
{
    for (const auto& series : Items(study.getSeries()))
        if (series) Tick(series->getContent(), on);
}

void TickStudies(NSPatientNode& patient, bool on)
{
    for (const auto& study : Items(patient.getStudy()))
        if (study)
        {
            // Even when the study itself has no content, its series still get the new state.
            Tick(study->getContent(), on);
            TickSeries(*study, on);
        }
}
} // namespace

NSSelectCDContents::NSSelectCDContents(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSSelectCDContents::windowDidLoad()
{
    closeCode = 0;
    m_tree.setHasCheckboxes(true);
    // Series are shown and files are not, so a series is the smallest thing that can be ticked.
    m_tree.setDICOMDIR_ShowSeries_ShowFiles(pDicomdir, true, false);
    if (auto* outline = outlet<NSOutlineView>("outlineView"))
    {
        // The tree is filled by now, so the reload below finds its rows.
        outline->setDataSource(&m_tree);
        if (NSTableColumn* column = outline->tableColumnWithTitle(QStringLiteral("Selected")))
            column->setAction([this] { onCheckboxChanged(); });
        outline->reloadData();
        NSObject* root = outline->itemAtRow(0);
        if (root && outline->isExpandable(root)) outline->expandItem(root, true);
    }
    const std::pair<const char*, void (NSSelectCDContents::*)()> actions[] = {
        {"buttonCreateCD", &NSSelectCDContents::onButtonCreateCD},
        {"buttonClose", &NSSelectCDContents::onButtonClose},
        {"buttonHelp", &NSSelectCDContents::onButtonHelp},
    };
    for (const auto& [name, action] : actions)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this,
                             [this, action = action] { (this->*action)(); });
}

void NSSelectCDContents::onCheckboxChanged()
{
    auto* outline = outlet<NSOutlineView>("outlineView");
    if (!outline) return;
    // Without a selected row the item is null and the casts below fail, so nothing flips and only
    // the upward pass runs.
    NSObject* item = outline->selectedRow() >= 0 ? outline->itemAtRow(outline->selectedRow()) : nullptr;

    // Downwards: the clicked node's state flips and goes to everything below it.
    if (auto* root = dynamic_cast<NSDataDICOMDIR*>(item))
    {
        const bool on = !root->getSelected();
        root->setSelected(on);
        for (const auto& patient : Items(root->getPatient()))
            if (patient)
            {
                Tick(patient->getContent(), on);
                TickStudies(*patient, on);
            }
    }
    else if (auto* patient = dynamic_cast<NSPatientNode*>(item); patient && patient->getContent())
    {
        // The node's own old state decides for its whole branch. With two of three studies ticked
        // the patient is unticked, so a click on it ticks all three.
        const bool on = !patient->getContent()->bSelected;
        Tick(patient->getContent(), on);
        TickStudies(*patient, on);
    }
    else if (auto* study = dynamic_cast<NSStudyNode*>(item); study && study->getContent())
    {
        const bool on = !study->getContent()->bSelected;
        Tick(study->getContent(), on);
        TickSeries(*study, on);
    }
    else if (auto* series = dynamic_cast<NSSeriesNode*>(item); series && series->getContent())
        Tick(series->getContent(), !series->getContent()->bSelected);

    // Upwards over the whole tree: a node is ticked when all below it are (none below counts as all).
    bool allPatients = true;
    // Must follow the downward pass, because it reads the series ticks and derives the rest from
    // them. A study with series on, on and off becomes off, and so do its patient and the root,
    // while a complete study beside it stays on.
    for (const auto& patient : Items(m_tree.getArrayPatient()))
    {
        // A patient without content is left out of the result, so it cannot keep the root from
        // being ticked. Studies and series without content are treated the same way below.
        if (!patient || !patient->getContent()) continue;
        bool allStudies = true;
        for (const auto& study : Items(patient->getStudy()))
        {
            if (!study || !study->getContent()) continue;
            bool allSeries = true;
            for (const auto& series : Items(study->getSeries()))
                if (series && series->getContent() && !series->getContent()->bSelected) allSeries = false;
            study->getContent()->bSelected = allSeries;
            allStudies = allStudies && allSeries;
        }
        patient->getContent()->bSelected = allStudies;
        allPatients = allPatients && allStudies;
    }
    // The root is reached as the outline's first row, since the loop above handles patients,
    // studies and series only.
    if (auto* root = dynamic_cast<NSDataDICOMDIR*>(outline->itemAtRow(0))) root->setSelected(allPatients);
    outline->reloadData();
}

void NSSelectCDContents::onButtonCreateCD()
{
    // Emptied first, so that a second Create does not list a series twice.
    vcSeries.clear();
    // The records are found by the indexes each node keeps, which stay right when null records were
    // skipped while the nodes were made (positions in the node arrays would not).
    for (const auto& patient : Items(m_tree.getArrayPatient()))
        for (const auto& study :
             patient ? Items(patient->getStudy()) : Items(NSMutableArray<std::shared_ptr<NSStudyNode>>()))
            for (const auto& series :
                 study ? Items(study->getSeries()) : Items(NSMutableArray<std::shared_ptr<NSSeriesNode>>()))
            {
                const NSTreeContent* c = series ? series->getContent() : nullptr;
                // Only the ticks on series count here: a partly ticked study gives just its ticked
                // series, whatever its own box shows.
                if (!c || !c->bSelected || !pDicomdir) continue;
                // The pointer stays the directory's own, and indexes that lead to no record add
                // nothing.
                if (CDicomDirSeries* found = pDicomdir->GetSeries(c->nPatient, c->nStudy, c->nSeries))
                    vcSeries.push_back(found);
            }
    // Create reports 1 even when no series is ticked, so the caller can get 1 together with an
    // empty vcSeries.
    closeCode = 1;
    close();
}

void NSSelectCDContents::onButtonClose()
{
    // Drops what an earlier Create gathered, so that Close leaves no result behind.
    vcSeries.clear();
    closeCode = 0;
    close();
}

void NSSelectCDContents::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("file_open_range"));
}

void NSSelectCDContents::windowWillClose()
{
    // The code is read at this moment, which is why the buttons set closeCode before they call
    // close().
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSSelectCDContents::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    return NSApp->runModalForWindow(w);
}
