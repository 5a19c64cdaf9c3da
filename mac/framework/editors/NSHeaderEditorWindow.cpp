#include "NSHeaderEditorWindow.h"

#include "CDicomFile.h"
#include "CDicomTag.h"
#include "EditTag.h"
#include "EditorPanelSupport.h"
#include "NSDicomHeaderEditor.h"
#include "NSInsertTag.h"
#include "NSOpenPanel.h"
#include "NSTableColumn.h"
#include "NSTableView.h"
#include "NSTagChoices.h"
#include "NSUIDGenerator.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"

#include <QAbstractButton>
#include <QFile>

namespace
{
// Reads a "0x%04X" cell; false for any other text.
bool ReadNumber(const NSString& text, unsigned short& number)
{
    bool ok = false;
    const unsigned value = text.trimmed().toUInt(&ok, 16);
    if (!ok || value > 0xFFFF) return false;
    number = (unsigned short)value;
    return true;
}

void FreeClipboard()
{
    for (CDicomTag* tag : CDicomTag::g_vpTagCopy)
        delete tag;
    CDicomTag::g_vpTagCopy.clear();
}
} // namespace

NSHeaderEditorWindow::NSHeaderEditorWindow(NSString nibName) : NSHeaderListWindow(std::move(nibName), m_editTable) {}

NSHeaderEditorWindow::~NSHeaderEditorWindow()
{
    m_editTable.setHeader(nullptr);
}

void NSHeaderEditorWindow::flagsChanged(NSEvent& event)
{
    nKeyState = (event.modifierFlags() & NSEventModifierFlagControl) ? 1 : 0;
}

void NSHeaderEditorWindow::loadEditor(bool imageNonEditable)
{
    m_editTable.setTableView(tableView());
    m_editTable.setImageNonEditable(imageNonEditable);
    loadHeaderList(pFile.get());
    if (NSTableView* table = tableView())
    {
        table->setDoubleAction([this] { onButtonEditTag(); });
        table->setSelectionDidChangeAction([this] { onSelectionChanged(); });
    }
    EditorPanel::Wire(*this, "buttonEditTag", [this] { onButtonEditTag(); });
    EditorPanel::Wire(*this, "buttonDeleteTag", [this] { onButtonDeleteTag(); });
    EditorPanel::Wire(*this, "buttonInsertTag", [this] { onButtonInsertTag(); });
    EditorPanel::Wire(*this, "buttonCopyTag", [this] { onButtonCopyTag(); });
    EditorPanel::Wire(*this, "buttonPasteTag", [this] { onButtonPasteTag(); });
    EditorPanel::Wire(*this, "buttonCopyValue", [this] { onButtonCopyValue(); });
    EditorPanel::Wire(*this, "buttonUIDGenerator", [this] { onButtonUIDGenerator(); });
    EditorPanel::Wire(*this, "buttonInsertTemplate", [this] { onButtonInsertTemplate(); });
    EditorPanel::Wire(*this, "buttonExportToTextFile", [this] { onButtonExportToTextFile(); });
    reloadTable();
    enableButtons();
}

void NSHeaderEditorWindow::showWorkingCopy()
{
    m_editTable.setHeader(pFile.get());
    reloadTable();
    enableButtons();
}

void NSHeaderEditorWindow::reloadTable()
{
    if (NSTableView* table = tableView()) table->reloadData();
}

void NSHeaderEditorWindow::Enable(const char* name, bool on) const
{
    if (auto* button = outlet<QAbstractButton>(name)) button->setEnabled(on);
}

long NSHeaderEditorWindow::firstSelectedRow() const
{
    const NSTableView* table = tableView();
    if (!table) return -1;
    const NSIndexSet rows = table->selectedRowIndexes();
    return rows.count() == 0 ? -1 : long(rows.firstIndex());
}

void NSHeaderEditorWindow::enableButtons()
{
    const long row = firstSelectedRow();
    const bool file = pFile != nullptr;
    Enable("buttonEditTag", row >= 0 && m_editTable.isEditableTag((unsigned long)row));
    Enable("buttonDeleteTag", row >= 0 && m_editTable.canTagDeleted((unsigned long)row));
    Enable("buttonCopyTag", row >= 0);
    Enable("buttonCopyValue", row >= 0);
    Enable("buttonPasteTag", file && !CDicomTag::g_vpTagCopy.empty());
    Enable("buttonInsertTag", file);
    Enable("buttonInsertTemplate", file);
    Enable("buttonExportToTextFile", file);
    Enable("buttonSave", isEdited);
}

NSModalResponse NSHeaderEditorWindow::runModal()
{
    if (!window()) return 0;
    return EditorPanel::Run(*this);
}

CDicomTag* NSHeaderEditorWindow::TagOfRow(long row) const
{
    // A row names its element by the texts of its first two columns; the first element of the working
    // copy with those numbers is the one acted on.
    const NSTableView* table = tableView();
    unsigned short group = 0, element = 0;
    if (!pFile || !table || row < 0 || !ReadNumber(table->textAtColumn_row(0, row), group) ||
        !ReadNumber(table->textAtColumn_row(1, row), element))
        return nullptr;
    return pFile->GetTag(group, element);
}

bool NSHeaderEditorWindow::editElement(CDicomTag* tag)
{
    return EditTag(pFile.get(), tag, pFile->GetCodePageString(), nKeyState);
}

void NSHeaderEditorWindow::onButtonEditTag()
{
    const long row = firstSelectedRow();
    if (row < 0 || !m_editTable.isEditableTag((unsigned long)row)) return;
    CDicomTag* tag = TagOfRow(row);
    if (!tag) return;
    if (editElement(tag))
    {
        isEdited = true;
        enableButtons();
    }
    reloadTable();
    enableButtons();
}

void NSHeaderEditorWindow::onButtonDeleteTag()
{
    if (!pFile) return;
    if (!EditorPanel::Confirm(QStringLiteral("Are you sure?"))) return;
    const NSTableView* table = tableView();
    if (!table) return;
    // Every element is named before any is removed: removing shifts the rows.
    std::vector<std::pair<unsigned short, unsigned short>> doomed;
    for (NSUInteger row : table->selectedRowIndexes())
    {
        if (!m_editTable.canTagDeleted(row)) break;
        if (const CDicomTag* tag = TagOfRow(long(row))) doomed.emplace_back(tag->GetGroup(), tag->GetElement());
    }
    for (const auto& [group, element] : doomed)
        if (pFile->RemoveTag(group, element)) isEdited = true;
    reloadTable();
    enableButtons();
}

void NSHeaderEditorWindow::onButtonInsertTag()
{
    if (!pFile) return;
    NSInsertTag panel;
    if (panel.runModal() == 0) return;
    panel.close();
    const unsigned short group = panel.group(), element = panel.element();
    const CStringA vr(panel.vr().toLatin1().constData());
    if (group == 0 && element == 0) return;
    // Insert never reaches what Edit may not change: the encoding, the DICOMDIR offsets, the number of
    // frames and, in the image file editors, the pixel description.
    if (element != 0x0000 && !m_editTable.isEditableGroup_element(group, element))
    {
        NSUtilities::showInformationMessage(
            LoadLocaleFormat("The element (%04X,%04X) cannot be changed in this editor.", group, element));
        return;
    }
    if (CDicomTag* existing = pFile->GetTag(group, element))
    {
        if (existing->GetVR().IsEmpty()) existing->SetVR(vr);
        if (element != 0x0000)
        {
            if (editElement(existing))
            {
                isEdited = true;
                enableButtons();
            }
            reloadTable();
        }
        return;
    }
    const bool sequence = vr.CompareNoCase("SQ") == 0;
    const bool explicitLength = sequence ? explicitSQSize() : true;
    auto tag = std::make_unique<CDicomTag>(group, element);
    if (!explicitLength) tag->SetLongSize(0xFFFFFFFF);
    if (tag->GetVR().IsEmpty()) tag->SetVR(vr);
    if (editElement(tag.get())) isEdited = true;
    reloadTable();
    ensureVisibleGroup_andElement(group, element);
    enableButtons();
}

bool NSHeaderEditorWindow::explicitSQSize()
{
    return ::explicitSQSize();
}

void NSHeaderEditorWindow::onButtonCopyTag()
{
    FreeClipboard();
    if (const NSTableView* table = tableView())
        for (NSUInteger row : table->selectedRowIndexes())
        {
            if (!m_editTable.canTagDeleted(row)) break;
            if (CDicomTag* tag = TagOfRow(long(row))) CDicomTag::g_vpTagCopy.push_back(new CDicomTag(tag, false));
        }
    enableButtons();
}

bool NSHeaderEditorWindow::acceptsElement(unsigned short group, unsigned short element) const
{
    if (!m_editTable.isEditableGroup_element(group, element)) return false;
    // An image file editor lists the file's own pixel data; none other may take its place.
    return !(m_editTable.getImageNonEditable() && group == 0x7FE0);
}

bool NSHeaderEditorWindow::AddElements(const std::vector<CDicomTag*>& elements)
{
    bool added = false;
    int refused = 0;
    for (CDicomTag* tag : elements)
    {
        if (!tag) continue;
        // Group lengths are the core's to keep: each addition updates its group's.
        if (tag->GetElement() == 0x0000) continue;
        if (!acceptsElement(tag->GetGroup(), tag->GetElement()))
        {
            ++refused;
            continue;
        }
        added = pFile->AddTag(tag) || added;
    }
    if (refused > 0)
        NSUtilities::showInformationMessage(
            LoadLocaleText(
                QStringLiteral(
                    "%1 element(s) were left out: the transfer syntax, the DICOMDIR offsets, the number "
                    "of frames and, in a file, the pixel description and pixel data cannot be changed "
                    "in this editor."))
                .arg(refused));
    return added;
}

void NSHeaderEditorWindow::onButtonPasteTag()
{
    if (!pFile || CDicomTag::g_vpTagCopy.empty()) return;
    if (AddElements(CDicomTag::g_vpTagCopy)) isEdited = true;
    reloadTable();
    const CDicomTag* first = CDicomTag::g_vpTagCopy.front();
    ensureVisibleGroup_andElement(first->GetGroup(), first->GetElement());
    enableButtons();
}

void NSHeaderEditorWindow::onButtonUIDGenerator()
{
    NSUIDGenerator panel;
    panel.runModal();
    panel.close();
}

void NSHeaderEditorWindow::onButtonInsertTemplate()
{
    if (!pFile) return;
    const NSString workingDirectory = NSUtilities::getWorkingDirectory();
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setAllowsMultipleSelection(false);
    panel.setDirectoryURL(QUrl::fromLocalFile(NSUtilities::getTemplateFolder()));
    panel.setAllowedFileTypes({QStringLiteral("kdt")});
    const NSModalResponse answer = panel.runModal();
    NSUtilities::setWorkingDirectory(workingDirectory);
    panel.close();
    panel.orderOut();
    const QString path = panel.URL().toLocalFile();
    if (answer != NSModalResponseOK || path.isEmpty()) return;
    CDicomFile templateFile;
    if (!templateFile.ReadTemplate(CStringA(QFile::encodeName(path).constData())))
    {
        NSUtilities::showInformationMessage(QStringLiteral("The file is not a valid template."));
        return;
    }
    NSDicomHeaderEditor preview;
    preview.setDicomFile(&templateFile);
    preview.setUseAsViewer(true);
    if (preview.runModal() == 0) return;
    std::vector<CDicomTag*> elements;
    for (unsigned long i = 0; i < templateFile.GetTagCount(); ++i)
        elements.push_back(templateFile.GetTag(i));
    if (AddElements(elements)) isEdited = true;
    reloadTable();
    enableButtons();
}

void NSHeaderEditorWindow::onButtonExportToTextFile()
{
    if (pFile) exportHeaderAsText(pFile.get());
}

void NSHeaderEditorWindow::ensureVisibleGroup_andElement(long group, long element)
{
    NSTableView* table = tableView();
    if (!table) return;
    const NSInteger groupColumn = table->columnWithIdentifier(QStringLiteral("Group"));
    const NSInteger elementColumn = table->columnWithIdentifier(QStringLiteral("Element"));
    if (groupColumn < 0 || elementColumn < 0) return;
    for (NSInteger row = 0; row < NSInteger(m_editTable.count()); ++row)
    {
        unsigned short g = 0, e = 0;
        if (!ReadNumber(table->textAtColumn_row(groupColumn, row), g) ||
            !ReadNumber(table->textAtColumn_row(elementColumn, row), e) || g != group || e != element)
            continue;
        table->selectRowIndexes_byExtendingSelection(NSIndexSet{NSUInteger(row)}, false);
        m_editTable.ensureVisibleRow((unsigned long)row);
        return;
    }
}

void NSHeaderEditorWindow::saveOrClose(const NSString& question, const std::function<void()>& save)
{
    if (isEdited && EditorPanel::Confirm(question))
    {
        save();
        return;
    }
    closeCode = 1;
    close();
}
