/*
 * Turns a choice made in a DICOMDIR tree or series table into patient, study and series numbers
 * and passes them, with the DICOMDIR pointer, to the application's delegate. The panel and the
 * study dialog each own a tree model that feeds their outline view, so the model has to receive
 * the DICOMDIR before the outline reloads. Loading the window fills the outline and only then
 * hooks up selection changes. Closing a window stops the modal loop only if that window is the one
 * running it.
 */
#include "DICOMDIRWindows.h"

#include "CDicomDir.h"
#include "DICOMDocument.h"
#include "NSApplication.h"
#include "NSHelpManager.h"
#include "NSOutlineView.h"
#include "NSTableView.h"

#include <QPushButton>

DICOMDocumentDelegate* DICOMDIROpener()
{
    // The cast gives null both for a missing delegate and for one of another type, so callers need
    // a single test.
    return dynamic_cast<DICOMDocumentDelegate*>(NSApp->delegate());
}

namespace
{
// Shows the tree's root row with everything below it.
void ExpandAll(NSOutlineView* outline)
{
    NSObject* root = outline ? outline->itemAtRow(0) : nullptr;
    if (root && outline->isExpandable(root)) outline->expandItem(root, true);
}
} // namespace

// ---------------------------------------------------------------------------------------------------

NSDICOMDIRContents::NSDICOMDIRContents(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSDICOMDIRContents::~NSDICOMDIRContents()
{
    // The outline points at m_tree, which is destroyed right after this body and before the base
    // class, so the link is cut while both still exist.
    if (NSOutlineView* outline = outlineView()) outline->setDataSource(nullptr);
}

NSOutlineView* NSDICOMDIRContents::outlineView() const
{
    return outlet<NSOutlineView>("outlineView");
}

void NSDICOMDIRContents::Show()
{
    NSOutlineView* outline = outlineView();
    if (!outline) return;
    // The model gets the pointer first because reloadData reads its rows from there. A null
    // DICOMDIR takes the same two steps, and only the expansion is left out.
    m_tree.setDICOMDIR(pDicomdir);
    outline->reloadData();
    if (pDicomdir) ExpandAll(outline);
}

void NSDICOMDIRContents::setDICOMDIR(CDicomDir* dir)
{
    pDicomdir = dir;
    // Before the window has loaded only the pointer is kept; windowDidLoad calls Show with it
    // later.
    if (isWindowLoaded()) Show();
}

void NSDICOMDIRContents::windowDidLoad()
{
    m_tree.setShowSeries(true);
    if (NSOutlineView* outline = outlineView())
    {
        outline->setDataSource(&m_tree);
        Show();
        // Hooked up after the first fill, so that filling the tree cannot open a series by itself.
        outline->setSelectionDidChangeAction([this] { treeSelectionChanged(); });
    }
}

void NSDICOMDIRContents::treeSelectionChanged()
{
    NSOutlineView* outline = outlineView();
    NSObject* item = outline && outline->selectedRow() >= 0 ? outline->itemAtRow(outline->selectedRow()) : nullptr;
    // For a patient or study row, or no row, the cast yields null, content stays null and the next
    // test returns.
    const auto* series = dynamic_cast<NSSeriesNode*>(item);
    const NSTreeContent* content = series ? series->getContent() : nullptr;
    if (!content || !pDicomdir) return;
    if (DICOMDocumentDelegate* opener = DICOMDIROpener())
        opener->openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(pDicomdir, content->nPatient, content->nStudy,
                                                                    content->nSeries);
}

void NSDICOMDIRContents::windowWillClose()
{
    // The panel may close while another window runs modally; comparing the windows keeps that
    // other loop running.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(1);
}

// ---------------------------------------------------------------------------------------------------

NSOpenStudy::NSOpenStudy(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSOpenStudy::~NSOpenStudy()
{
    if (NSOutlineView* outline = outlineView()) outline->setDataSource(nullptr);
}

NSOutlineView* NSOpenStudy::outlineView() const
{
    return outlet<NSOutlineView>("outlineView");
}

void NSOpenStudy::windowDidLoad()
{
    closeCode = 0;
    NSOutlineView* outline = outlineView();
    // This is where the tree receives pDicomdir, so setDICOMDIR has to be called before the window
    // loads. The two false flags leave series and file rows out.
    m_tree.setDICOMDIR_ShowSeries_ShowFiles(pDicomdir, false, false);
    selectedStudy = nullptr;
    if (auto* open = outlet<QPushButton>("buttonOpen")) open->setEnabled(false);
    const std::pair<const char*, void (NSOpenStudy::*)()> buttons[] = {
        {"buttonOpen", &NSOpenStudy::buttonOK},
        {"buttonCancel", &NSOpenStudy::buttonCancel},
        {"buttonHelp", &NSOpenStudy::buttonHelp},
    };
    // Buttons absent from the window are skipped. The handler is copied into the lambda because
    // the loop variable is gone by the time of a click.
    for (const auto& [name, handler] : buttons)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    if (!outline) return;
    outline->setDataSource(&m_tree);
    outline->reloadData();
    ExpandAll(outline);
    // The first study of the first patient starts chosen.
    selectedStudy = m_tree.firstStudy();
    if (selectedStudy)
    {
        const NSInteger row = outline->rowForItem(selectedStudy.get());
        if (row >= 0) outline->selectRowIndexes_byExtendingSelection(NSIndexSet{NSUInteger(row)}, false);
    }
    // Called by hand because the selection action is not attached yet; this call enables Open when
    // a first study was found.
    treeSelectionChanged();
    outline->setSelectionDidChangeAction([this] { treeSelectionChanged(); });
}

void NSOpenStudy::treeSelectionChanged()
{
    NSOutlineView* outline = outlineView();
    NSObject* item = outline && outline->selectedRow() >= 0 ? outline->itemAtRow(outline->selectedRow()) : nullptr;
    // Other rows leave the study chosen before.
    if (std::shared_ptr<NSStudyNode> study = m_tree.studyNodeOfItem(item)) selectedStudy = study;
    // With study A chosen, a click on a patient row keeps A, so Open stays enabled and still opens
    // A.
    if (auto* open = outlet<QPushButton>("buttonOpen")) open->setEnabled(selectedStudy != nullptr);
}

void NSOpenStudy::buttonOK()
{
    const NSTreeContent* content = selectedStudy ? selectedStudy->getContent() : nullptr;
    if (!content || !pDicomdir) return;
    if (DICOMDocumentDelegate* opener = DICOMDIROpener())
        opener->openStudyFromDICOMDIR_ofPatient_andStudy(pDicomdir, content->nPatient, content->nStudy);
}

void NSOpenStudy::buttonCancel()
{
    // Set before close(), because windowWillClose passes this value on as the result of the modal
    // loop.
    closeCode = 0;
    close();
}

void NSOpenStudy::buttonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("file_open_study"));
}

void NSOpenStudy::windowWillClose()
{
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSOpenStudy::runModal()
{
    QWidget* w = window();
    // Without a window the result is 0, the same as after Cancel.
    if (!w) return 0;
    return NSApp->runModalForWindow(w);
}

// ---------------------------------------------------------------------------------------------------

NSOpenSeries::NSOpenSeries(NSString nibName) : NSSelectSeriesFromDICOMDIR(std::move(nibName)) {}

void NSOpenSeries::onButtonOK()
{
    auto* table = outlet<NSTableView>("tableView");
    const NSTreeContent* content = selectedStudy ? selectedStudy->getContent() : nullptr;
    if (!table || !content || !pDicomdir) return;
    const NSIndexSet rows = table->selectedRowIndexes();
    // With no row selected nothing is opened. With rows 0 and 2 selected, one call hands over both
    // indexes together.
    if (rows.count() == 0) return;
    if (DICOMDocumentDelegate* opener = DICOMDIROpener())
        opener->openSeriesFromDICOMDIR_ofPatient_andStudy_andSeriesIndex(pDicomdir, content->nPatient,
                                                                         content->nStudy, rows);
}
