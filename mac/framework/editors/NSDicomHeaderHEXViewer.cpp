/*
 * Shows a data set as bytes, element tree, property table and frame image, all drawn from one
 * serialised buffer. ShowDataSet detaches the views, frees the old content, then builds the
 * buffer, the frame images and a parsed data set. From there the tree's selection drives the rest:
 * onTreeSelectionChanged fills the table, marks the bytes and picks the image, and a click in the
 * grid ends in the same method. The views hold plain pointers into this content, so they must be
 * detached before ReleaseShown runs.
 */
#include "NSDicomHeaderHEXViewer.h"

#include "CDicomFile.h"
#include "CDicomTag.h"
#include "DicomImage.h"
#include "HeaderTagPositions.h"
#include "HexViewerData.h"
#include "NSApplication.h"
#include "NSHelpManager.h"
#include "NSImage.h"
#include "NSIndexSet.h"
#include "NSOutlineView.h"
#include "NSTableView.h"
#include "PanelPreview.h"

#include <QLabel>

#include <cstdlib>

NSDicomHeaderHEXViewer::NSDicomHeaderHEXViewer(NSString nibName) : NSHexViewerBase(std::move(nibName)) {}

NSDicomHeaderHEXViewer::~NSDicomHeaderHEXViewer()
{
    m_treeHeaderTags.setDICOMFile(nullptr);
    if (NSHexView* grid = isWindowLoaded() ? hexView() : nullptr)
        grid->setEditorData_ofSize_updateOriginal(nullptr, 0, false);
    ReleaseShown();
}

NSOutlineView* NSDicomHeaderHEXViewer::outlineView() const
{
    return outlet<NSOutlineView>("outlineView");
}

NSTableView* NSDicomHeaderHEXViewer::tableView() const
{
    return outlet<NSTableView>("tableView");
}

void NSDicomHeaderHEXViewer::initialize()
{
    NSHexViewerBase::initialize();
    pDicomFile.reset();
    imageDicom = nullptr;
}

void NSDicomHeaderHEXViewer::ReleaseShown()
{
    // The table refers to an element of pDicomFile, so it is cleared before the data set goes, and
    // the data set goes before the buffer it was parsed from.
    m_tableTagData.setDicomFile_andTag(nullptr, nullptr);
    pDicomFile.reset();
    // The buffer is released with free, so whatever fills pData while m_bOwnsBuffer is true must
    // come from malloc. Nulling pData afterwards makes a second call harmless, which happens when
    // a panel is cleared and then closed.
    if (m_bOwnsBuffer) std::free(pData);
    pData = nullptr;
    nDataSize = 0;
    // This points into vcImages and would dangle once the vector is cleared.
    imageDicom = nullptr;
    vcImages.clear();
}

void NSDicomHeaderHEXViewer::setDicomFile(CDicomFile* file)
{
    ShowDataSet(file, false);
}

void NSDicomHeaderHEXViewer::ShowDataSet(CDicomFile* file, bool asRead)
{
    // The tree and the grid let go of what is about to be released.
    m_treeHeaderTags.setDICOMFile(nullptr);
    if (NSOutlineView* outline = isWindowLoaded() ? outlineView() : nullptr) outline->reloadData();
    if (NSHexView* grid = isWindowLoaded() ? hexView() : nullptr)
        grid->setEditorData_ofSize_updateOriginal(nullptr, 0, false);
    ReleaseShown();
    // With a null file both values stay as they are here, so the rest of the method shows an empty
    // panel.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (file && asRead)
        HexViewerData::SerializeAsRead(file, buffer, size);
    else if (file)
        HexViewerData::SerializeForViewer(file, buffer, size);
    if (buffer && size)
    {
        // Frame images from a data set of its own, parsed with images; the viewer's data set keeps the
        // pixel bytes instead, so that the frames can be marked.
        CDicomFile withImages(buffer, size, true);
        for (int i = 0; i < withImages.m_nFrames; ++i)
            if (NSImage* image = DicomImage::getImage_ofFile(unsigned(i), &withImages))
                vcImages.emplace_back(image);
    }
    pDicomFile = HexViewerData::OwnDataSet(buffer, size);
    // From here the panel owns the buffer, and ReleaseShown frees it.
    pData = buffer;
    nDataSize = size;
    // Before the window is loaded the content is just kept; windowDidLoad finds it and shows it.
    if (!isWindowLoaded()) return;
    if (NSHexView* grid = hexView()) grid->setEditorData_ofSize_updateOriginal(pData, nDataSize, false);
    showSize();
    ShowTree();
}

void NSDicomHeaderHEXViewer::ShowTree()
{
    m_treeHeaderTags.setDICOMFile(pDicomFile.get());
    NSOutlineView* outline = outlineView();
    if (!outline) return;
    outline->reloadData();
    // The flag silences the outline's selection action, so the explicit call below is the one that
    // updates the panel. That call is needed because row 0 may already have been selected, and
    // then the new data set would bring no change to report.
    m_choosing = true;
    outline->selectRowIndexes_byExtendingSelection(NSIndexSet{NSUInteger(0)}, false);
    m_choosing = false;
    onTreeSelectionChanged();
}

void NSDicomHeaderHEXViewer::windowDidLoad()
{
    NSHexViewerBase::windowDidLoad();
    closeCode = 1;
    if (NSHexView* grid = hexView()) grid->enableEditing(false);
    if (NSOutlineView* outline = outlineView())
    {
        outline->setDataSource(&m_treeHeaderTags);
        outline->setSelectionDidChangeAction(
            [this]
            {
                if (!m_choosing) onTreeSelectionChanged();
            });
    }
    if (NSTableView* table = tableView())
    {
        table->setDataSource(&m_tableTagData);
        table->setDelegate(&m_tableTagData);
    }
    connectButton("buttonHelp", [this] { onButtonHelp(); });
    connectButton("buttonOK", [this] { onButtonOK(); });
    // A data set given before the window existed is shown now, once the data sources and actions
    // are in place.
    if (pDicomFile && pData)
    {
        NSHexViewerBase::setData_ofSize(pData, nDataSize);
        ShowTree();
    }
}

void NSDicomHeaderHEXViewer::windowWillClose()
{
    // The grid and the tree let go of what is released here.
    if (NSHexView* grid = hexView()) grid->setEditorData_ofSize_updateOriginal(nullptr, 0, false);
    m_treeHeaderTags.setDICOMFile(nullptr);
    if (NSOutlineView* outline = outlineView()) outline->reloadData();
    ReleaseShown();
    // ReleaseShown has cleared imageDicom, so this takes the freed picture off the label.
    ShowImage();
    NSHexViewerBase::windowWillClose();
    NSApplication::sharedApplication()->stopModalWithCode(closeCode);
}

void NSDicomHeaderHEXViewer::onTreeSelectionChanged()
{
    NSOutlineView* outline = outlineView();
    if (!outline) return;
    auto* node = dynamic_cast<NSDicomTagNode*>(outline->itemAtRow(outline->selectedRow()));
    // Without a chosen node the table, the marked bytes and the picture stay as they were. A node
    // that has no element goes on, and clears the table and the picture.
    if (!node) return;
    CDicomTag* element = node->getDicomTag();
    m_tableTagData.setDicomFile_andTag(pDicomFile.get(), element);
    if (NSTableView* table = tableView()) table->reloadData();
    imageDicom = nullptr;
    if (element)
    {
        const long image = HeaderTagPositions::ImageIndexOf(pDicomFile.get(), element);
        // With three images, index 2 picks the last one, while 3 or a negative answer leaves no
        // picture.
        if (image >= 0 && size_t(image) < vcImages.size()) imageDicom = vcImages[size_t(image)].get();
        uint64_t first = 0, last = 0;
        if (HeaderTagPositions::ByteRange(pDicomFile.get(), element, first, last))
            if (NSHexView* grid = hexView()) grid->setSelectionStart_andEnd(first, last);
    }
    ShowImage();
}

void NSDicomHeaderHEXViewer::ShowImage()
{
    auto* cell = outlet<QLabel>("viewImage");
    if (!cell) return;
    ShowFittedPicture(cell, imageDicom);
    // Tests read which picture is shown.
    cell->setProperty("shownImage", QVariant::fromValue(static_cast<const void*>(imageDicom)));
}

// Opens the branch down to the node, and the node itself if it has children. Inserting each parent
// at the front puts the outermost first: for a node C inside B inside A the list is A, B, so each
// item is already reachable when its turn comes.
void NSDicomHeaderHEXViewer::expandParentsOfItem(NSDicomTagNode* node)
{
    NSOutlineView* outline = outlineView();
    if (!outline || !node) return;
    std::vector<NSDicomTagNode*> ancestors;
    for (NSDicomTagNode* p = node->getParent(); p; p = p->getParent())
        ancestors.insert(ancestors.begin(), p);
    for (NSDicomTagNode* p : ancestors)
        if (!outline->isItemExpanded(p)) outline->expandItem(p);
    if (outline->isExpandable(node) && !outline->isItemExpanded(node)) outline->expandItem(node);
}

void NSDicomHeaderHEXViewer::hexValueChanged()
{
    NSHexView* grid = hexView();
    NSOutlineView* outline = outlineView();
    if (!grid || !outline) return;
    const uint64_t cursor = grid->getHighlightedChar();
    // kNone means that no byte is highlighted, so there is no position to look up.
    if (cursor == NSHexView::kNone) return;
    NSDicomTagNode* node = m_treeHeaderTags.selectFromPosition(cursor);
    if (!node) return;
    NSInteger row = outline->rowForItem(node);
    // A negative row means the node lies in a collapsed branch; its parents are expanded and the
    // row is asked for again.
    if (row < 0)
    {
        expandParentsOfItem(node);
        row = outline->rowForItem(node);
        if (row < 0) return;
    }
    m_choosing = true;
    outline->selectRowIndexes_byExtendingSelection(NSIndexSet{NSUInteger(row)}, false);
    m_choosing = false;
    outline->scrollRowToVisible(row);
    // The selection was set with the action silenced, so the update is called by hand; it widens
    // the mark from the clicked byte to the element's whole range.
    onTreeSelectionChanged();
}

void NSDicomHeaderHEXViewer::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(helpAnchor());
}

void NSDicomHeaderHEXViewer::onButtonOK()
{
    closeCode = 1;
    close();
}
