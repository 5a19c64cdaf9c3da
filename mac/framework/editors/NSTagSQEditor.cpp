#include "NSTagSQEditor.h"

#include "CDicomFile.h"
#include "CDicomTag.h"
#include "EditTag.h"
#include "EditorPanelSupport.h"
#include "NSBox.h"
#include "NSComboBox.h"
#include "NSHelpManager.h"
#include "NSIndexSet.h"
#include "NSInsertTag.h"
#include "NSTableView.h"

#include <QAbstractButton>

namespace
{
void SetEnabled(const NSWindowController& panel, const char* name, bool on)
{
    if (auto* b = panel.outlet<QAbstractButton>(name)) b->setEnabled(on);
}

bool Checked(const NSWindowController& panel, const char* name)
{
    const auto* b = panel.outlet<QAbstractButton>(name);
    return b && b->isChecked();
}

void FreeCopyBuffer()
{
    for (CDicomTag* tag : CDicomTag::g_vpTagCopy)
        delete tag;
    CDicomTag::g_vpTagCopy.clear();
}
} // namespace

NSTagSQEditor::NSTagSQEditor(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSTagSQEditor::~NSTagSQEditor()
{
    // The list must not outlive the view it feeds, nor keep the working list it shows.
    tableHeader.setHeader(nullptr);
    tableHeader.setTableView(nullptr);
}

void NSTagSQEditor::setDicomTag_ofDicomFile_withCodePage(CDicomTag* sequence, CDicomHeader* file,
                                                         const CStringA& codePage)
{
    pSQTag = sequence;
    pDicomFile = file;
    strCodePage = codePage;
    strCallerCodePage = codePage;
    bExplicitSize = !sequence || !sequence->IsUndefinedLength();
}

NSComboBox* NSTagSQEditor::combo() const { return outlet<NSComboBox>("comboBlock"); }
NSTableView* NSTagSQEditor::table() const { return outlet<NSTableView>("tableView"); }

bool NSTagSQEditor::Explicit() const { return !pDicomFile || !pDicomFile->IsImplicitVR(); }

void NSTagSQEditor::windowDidLoad()
{
    closeCode = 0;
    pSubFile.reset();
    theDescription = pSQTag ? QString::fromLatin1(pSQTag->GetDescription().GetString()) : NSString();
    if (auto* box = outlet<NSBox>("tagDescription")) box->setTitle(theDescription);
    using EditorPanel::Wire;
    Wire(*this, "buttonInsertBlock", [this] { onButtonInsertBlock(); });
    Wire(*this, "buttonDeleteBlock", [this] { onButtonDeleteBlock(); });
    Wire(*this, "hideZeroLengthFields", [this] { onButtonHideZeroLengthFields(); });
    Wire(*this, "hidePrivateFields", [this] { onButtonHidePrivateFields(); });
    Wire(*this, "buttonEditTag", [this] { onButtonEditTag(); });
    Wire(*this, "buttonDeleteTag", [this] { onButtonDeleteTag(); });
    Wire(*this, "buttonInsertTag", [this] { onButtonInsertTag(); });
    Wire(*this, "buttonCopyTag", [this] { onButtonCopyTag(); });
    Wire(*this, "buttonPasteTag", [this] { onButtonPasteTag(); });
    Wire(*this, "buttonHelp", [this] { onButtonHelp(); });
    Wire(*this, "buttonCancel", [this] { onButtonCancel(); });
    Wire(*this, "buttonOK", [this] { onButtonOK(); });
    if (NSComboBox* c = combo())
    {
        EditorPanel::ChoiceOnly(c);
        c->setAction([this] { onComboBlockSelectionChanged(); });
    }
    FillCombo(0);
    if (NSTableView* t = table())
    {
        tableHeader.setTableView(t);
        t->setAllowsMultipleSelection(true);
        t->setDoubleAction([this] { onButtonEditTag(); });
        t->setSelectionDidChangeAction([this] { onTableViewSelectionChanged(); });
    }
    setSQTag(pSQTag);
    enableButtons();
}

void NSTagSQEditor::windowWillClose()
{
    EditorPanel::EndRun(*this, closeCode);
    tableHeader.setHeader(nullptr);
    pSubFile.reset();
}

NSModalResponse NSTagSQEditor::runModal()
{
    if (!window()) return 0;
    closeCode = 0;
    return EditorPanel::Run(*this);
}

void NSTagSQEditor::flagsChanged(NSEvent& event)
{
    nKeyState = (event.modifierFlags() & NSEventModifierFlagControl) ? 1 : 0;
}

void NSTagSQEditor::FillCombo(long select)
{
    NSComboBox* c = combo();
    if (!c) return;
    const QSignalBlocker quiet(c);
    c->removeAllItems();
    const unsigned long items = pSQTag ? pSQTag->GetSQTagCount() : 0;
    for (unsigned long i = 1; i <= items; ++i)
        c->addItemWithObjectValue(QString::number(i));
    c->selectItemAtIndex(items ? std::min<long>(select, long(items) - 1) : -1);
}

long NSTagSQEditor::currentItemIndex() const
{
    const NSComboBox* c = combo();
    return c ? long(c->indexOfSelectedItem()) : -1;
}

CDicomTag* NSTagSQEditor::currentItem() const
{
    const long index = currentItemIndex();
    return pSQTag && index >= 0 ? pSQTag->GetSQTag((unsigned long)index) : nullptr;
}

void NSTagSQEditor::setSQTag(CDicomTag* sequence)
{
    tableHeader.setHeader(nullptr);
    pSubFile.reset();
    const long index = currentItemIndex();
    CDicomTag* item = sequence && index >= 0 ? sequence->GetSQTag((unsigned long)index) : nullptr;
    // Each item is read in its own character set, else in the caller's: one item's (0008,0005) says
    // nothing about the next.
    strCodePage = strCallerCodePage;
    if (item && item->GetSQTagCount())
    {
        bool groupLength = false;
        for (const CDicomTag* child : item->GetSQSubTag())
            if (child && child->GetElement() == 0x0000) groupLength = true;
        pSubFile = std::make_unique<CDicomFile>();
        pSubFile->SetHasGroupLength(groupLength);
        if (pDicomFile) pSubFile->SetImplicitVR(pDicomFile->IsImplicitVR());
        for (CDicomTag* child : item->GetSQSubTag())
        {
            if (!child) continue;
            if (child->GetGroup() == 0x0008 && child->GetElement() == 0x0005)
                strCodePage = child->DataToCString("ISO_IR 100").Trim();
            pSubFile->AddTag(child);
        }
    }
    tableHeader.setHeader(pSubFile.get());
    tableHeader.setCodePage(strCodePage);
    if (NSTableView* t = table()) t->reloadData();
}

NSInteger NSTagSQEditor::FirstSelectedRow() const
{
    const NSTableView* t = table();
    const NSIndexSet rows = t ? t->selectedRowIndexes() : NSIndexSet();
    return rows.count() ? NSInteger(rows.firstIndex()) : -1;
}

void NSTagSQEditor::enableButtons()
{
    const NSInteger row = FirstSelectedRow();
    const bool selected = row >= 0 && currentItem();
    SetEnabled(*this, "buttonEditTag", selected && tableHeader.isEditableTag((unsigned long)row));
    SetEnabled(*this, "buttonDeleteTag", selected && tableHeader.canTagDeleted((unsigned long)row));
    SetEnabled(*this, "buttonCopyTag", selected);
    SetEnabled(*this, "buttonPasteTag", !CDicomTag::g_vpTagCopy.empty() && currentItem());
    const bool items = combo() && combo()->numberOfItems() > 0;
    SetEnabled(*this, "buttonInsertTag", items);
    SetEnabled(*this, "buttonDeleteBlock", items);
}

void NSTagSQEditor::SettleSequenceLength()
{
    if (!pSQTag || !bExplicitSize) return;
    const uint64_t header = Explicit() ? 12 : 8;
    const uint64_t size = CDicomTag::CalculateTagSize(pSQTag, Explicit());
    pSQTag->SetShortSize(0);
    pSQTag->SetLongSize((unsigned int)(size > header ? size - header : 0));
}

void NSTagSQEditor::onComboBlockSelectionChanged()
{
    setSQTag(pSQTag);
    enableButtons();
}

void NSTagSQEditor::onButtonInsertBlock()
{
    if (!pSQTag) return;
    auto* item = new CDicomTag(0xFFFE, 0xE000);
    item->SetLongSize(CDicomTag::UNDEFINED_LENGTH);
    pSQTag->InsertTag(item);
    SettleSequenceLength();
    FillCombo(long(pSQTag->GetSQTagCount()) - 1);
    setSQTag(pSQTag);
    enableButtons();
}

void NSTagSQEditor::onButtonDeleteBlock()
{
    const long index = currentItemIndex();
    if (!pSQTag || index < 0 || !currentItem()) return;
    if (!EditorPanel::Confirm(QStringLiteral("Are you sure?"))) return;
    pSQTag->RemoveSequence((unsigned long)index);
    SettleSequenceLength();
    FillCombo(0);
    setSQTag(pSQTag);
    enableButtons();
}

void NSTagSQEditor::onButtonHideZeroLengthFields()
{
    tableHeader.setHideZeroLengthFields(Checked(*this, "hideZeroLengthFields"));
    if (NSTableView* t = table()) t->reloadData();
    enableButtons();
}

void NSTagSQEditor::onButtonHidePrivateFields()
{
    tableHeader.setHidePrivateFields(Checked(*this, "hidePrivateFields"));
    if (NSTableView* t = table()) t->reloadData();
    enableButtons();
}

CDicomTag* NSTagSQEditor::ChildOfRow(unsigned long row)
{
    CDicomTag* item = currentItem();
    const CDicomTag* shown = tableHeader.tagAtRow(NSInteger(row));
    return item && shown ? item->GetSQTag(shown->GetGroup(), shown->GetElement()) : nullptr;
}

bool NSTagSQEditor::EditChild(CDicomTag* child)
{
    CDicomTag* item = currentItem();
    if (!item || !child) return false;
    CDicomFile scratch;
    if (pDicomFile) scratch.SetImplicitVR(pDicomFile->IsImplicitVR());
    scratch.AddTag(child);
    const unsigned short group = child->GetGroup(), element = child->GetElement();
    const bool changed = EditTag(&scratch, child, strCodePage, nKeyState);
    if (changed)
        if (const CDicomTag* edited = scratch.GetTag(group, element)) item->AddTag(edited);
    if (QWidget* w = window())
    {
        w->raise();
        w->activateWindow();
    }
    return changed;
}

void NSTagSQEditor::onButtonEditTag()
{
    const NSInteger row = FirstSelectedRow();
    if (row < 0 || !currentItem()) return;
    EditChild(ChildOfRow((unsigned long)row));
    setSQTag(pSQTag);
    enableButtons();
}

std::vector<std::pair<unsigned short, unsigned short>> NSTagSQEditor::DeletableSelection()
{
    std::vector<std::pair<unsigned short, unsigned short>> chosen;
    NSTableView* t = table();
    if (!t) return chosen;
    for (NSUInteger row : t->selectedRowIndexes())
    {
        if (!tableHeader.canTagDeleted((unsigned long)row)) break;
        if (const CDicomTag* shown = tableHeader.tagAtRow(NSInteger(row)))
            chosen.emplace_back(shown->GetGroup(), shown->GetElement());
    }
    return chosen;
}

void NSTagSQEditor::onButtonDeleteTag()
{
    const long index = currentItemIndex();
    if (index < 0 || !currentItem() || !pDicomFile) return;
    const auto chosen = DeletableSelection();
    if (!EditorPanel::Confirm(QStringLiteral("Are you sure?"))) return;
    // A confirmed deletion changes the item at once, as edits and inserts do; removing the item's
    // (0008,0005) re-encodes its texts to the character set they fall back to.
    for (const auto& [group, element] : chosen)
        pDicomFile->RemoveSQTag(pSQTag, (unsigned long)index, group, element, strCallerCodePage);
    setSQTag(pSQTag);
    if (NSTableView* t = table()) t->deselectAll();
    enableButtons();
}

void NSTagSQEditor::onButtonInsertTag()
{
    NSInsertTag insert;
    const NSModalResponse answer = insert.runModal();
    insert.close();
    if (QWidget* w = window()) w->activateWindow();
    if (answer == 0) return;
    const unsigned short group = insert.group(), element = insert.element();
    const CStringA vr(insert.vr().toLatin1().constData());
    CDicomTag* item = currentItem();
    if ((group == 0 && element == 0) || !item) return;
    if (CDicomTag* existing = item->GetSQTag(group, element))
    {
        if (existing->GetVR().IsEmpty()) existing->SetVR(vr);
        // Insert reaches an existing element only where Edit could.
        if (tableHeader.isEditableGroup_element(group, element)) EditChild(existing);
        setSQTag(pSQTag);
        ensureVisibleGroup_andElement(group, element);
        enableButtons();
        return;
    }
    CDicomTag fresh(group, element);
    if (fresh.GetVR().IsEmpty()) fresh.SetVR(vr);
    // In a sequence of undefined length a nested sequence is written the same way; a value of any
    // other VR has a length of its own.
    if (!bExplicitSize && fresh.GetVR() == "SQ") fresh.SetLongSize(CDicomTag::UNDEFINED_LENGTH);
    CDicomFile scratch;
    if (pDicomFile) scratch.SetImplicitVR(pDicomFile->IsImplicitVR());
    scratch.AddTag(&fresh);
    if (EditTag(&scratch, &fresh, strCodePage, nKeyState))
        if (const CDicomTag* edited = scratch.GetTag(group, element)) item->AddTag(edited);
    setSQTag(pSQTag);
    ensureVisibleGroup_andElement(group, element);
    if (QWidget* w = window()) w->activateWindow();
    enableButtons();
}

void NSTagSQEditor::onButtonCopyTag()
{
    FreeCopyBuffer();
    CDicomTag* item = currentItem();
    if (item)
        for (const auto& [group, element] : DeletableSelection())
            if (const CDicomTag* child = item->GetSQTag(group, element))
                CDicomTag::g_vpTagCopy.push_back(new CDicomTag(*child, false));
    enableButtons();
}

void NSTagSQEditor::onButtonPasteTag()
{
    CDicomTag* item = currentItem();
    if (!item || CDicomTag::g_vpTagCopy.empty()) return;
    for (const CDicomTag* copy : CDicomTag::g_vpTagCopy)
        if (copy) item->AddTag(copy);
    setSQTag(pSQTag);
    const CDicomTag* first = CDicomTag::g_vpTagCopy.front();
    if (first) ensureVisibleGroup_andElement(first->GetGroup(), first->GetElement());
    enableButtons();
}

void NSTagSQEditor::ensureVisibleGroup_andElement(unsigned short group, unsigned short element)
{
    NSTableView* t = table();
    if (!t) return;
    const unsigned long rows = tableHeader.count();
    for (unsigned long row = 0; row < rows; ++row)
    {
        const CDicomTag* shown = tableHeader.tagAtRow(NSInteger(row));
        if (shown && shown->GetGroup() == group && shown->GetElement() == element)
        {
            t->selectRowIndexes_byExtendingSelection(NSIndexSet({NSUInteger(row)}), false);
            tableHeader.ensureVisibleRow(row);
            return;
        }
    }
}

void NSTagSQEditor::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("utilities_dicom_file_editor"));
}

void NSTagSQEditor::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSTagSQEditor::onButtonOK()
{
    if (!pSQTag) return;
    // Every command has changed the sequence already; OK settles its lengths and hands it back, also
    // when no item is left.
    if (pDicomFile)
    {
        for (CDicomTag* item : pSQTag->GetSQSubTag())
            if (item && !item->IsUndefinedLength()) pDicomFile->CalculateSQSize(item);
        pDicomFile->CalculateSQSize(pSQTag);
    }
    if (bExplicitSize && pSQTag->GetVR() == "SQ")
        pSQTag->UpdateDataSize((unsigned int)CDicomTag::CalculateSequenceDataSize(pSQTag, Explicit()));
    closeCode = 1;
    close();
}
