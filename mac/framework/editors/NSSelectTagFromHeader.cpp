#include "NSSelectTagFromHeader.h"

#include "CDicomFile.h"
#include "CDicomHeader.h"
#include "NSApplication.h"
#include "NSDicomString.h"
#include "NSHelpManager.h"
#include "NSSavePanel.h"
#include "NSSegmentedControl.h"
#include "NSTableView.h"

#include <QCheckBox>
#include <QPushButton>

NSSelectTagFromHeader::NSSelectTagFromHeader(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSSegmentedControl* NSSelectTagFromHeader::tabContent() const
{
    return outlet<NSSegmentedControl>("tabContent");
}

NSTableView* NSSelectTagFromHeader::tableView() const
{
    return outlet<NSTableView>("tableView");
}

QCheckBox* NSSelectTagFromHeader::hideZeroLengthFields() const
{
    return outlet<QCheckBox>("hideZeroLengthFields");
}

QCheckBox* NSSelectTagFromHeader::hidePrivateFields() const
{
    return outlet<QCheckBox>("hidePrivateFields");
}

void NSSelectTagFromHeader::windowDidLoad()
{
    closeCode = 0;
    pTag = nullptr;
    m_tableHeader.setHeader(pFile);
    if (NSSegmentedControl* tabs = tabContent())
    {
        // The header editor's subsets, in the order of their numbers.
        const char* labels[] = {"All", "Patient", "Study", "Physician", "Image"};
        tabs->setSegmentCount(5);
        for (long i = 0; i < 5; ++i)
            tabs->setLabel_forSegment(QString::fromLatin1(labels[i]), i);
        tabs->setSelectedSegment(0);
        tabs->setAction([this] { onButtonTabChanged(); });
    }
    if (NSTableView* table = tableView())
    {
        table->setAllowsMultipleSelection(true);
        table->setDataSource(&m_tableHeader);
    }
    if (QCheckBox* box = hideZeroLengthFields())
        QObject::connect(box, &QCheckBox::clicked, this, [this] { onButtonHideZeroLengthFields(); });
    if (QCheckBox* box = hidePrivateFields())
        QObject::connect(box, &QCheckBox::clicked, this, [this] { onButtonHidePrivateFields(); });
    const std::pair<const char*, void (NSSelectTagFromHeader::*)()> buttons[] = {
        {"buttonOK", &NSSelectTagFromHeader::onButtonOK},
        {"buttonCancel", &NSSelectTagFromHeader::onButtonCancel},
        {"buttonHelp", &NSSelectTagFromHeader::onButtonHelp},
        {"buttonExport", &NSSelectTagFromHeader::onButtonExport},
    };
    for (const auto& [name, handler] : buttons)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this,
                             [this, handler = handler] { (this->*handler)(); });
}

void NSSelectTagFromHeader::onButtonTabChanged()
{
    if (NSSegmentedControl* tabs = tabContent()) m_tableHeader.setHeaderContent(tabs->selectedSegment());
    if (NSTableView* table = tableView()) table->reloadData();
}

void NSSelectTagFromHeader::onButtonHideZeroLengthFields()
{
    if (QCheckBox* box = hideZeroLengthFields()) m_tableHeader.setHideZeroLengthFields(box->isChecked());
    if (NSTableView* table = tableView()) table->reloadData();
}

void NSSelectTagFromHeader::onButtonHidePrivateFields()
{
    if (QCheckBox* box = hidePrivateFields()) m_tableHeader.setHidePrivateFields(box->isChecked());
    if (NSTableView* table = tableView()) table->reloadData();
}

void NSSelectTagFromHeader::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("view_file_header"));
}

void NSSelectTagFromHeader::onButtonExport()
{
    if (!pFile) return;
    const auto* file = dynamic_cast<const CDicomFile*>(pFile);
    const CStringA title = file ? file->GetFileTitle() : CStringA("Anonymous");
    NSSavePanel panel = NSSavePanel::savePanel();
    panel.setAllowedFileTypes({QStringLiteral("txt")});
    panel.setNameFieldStringValue(QString::fromUtf8(title.GetString()) + QStringLiteral(".txt"));
    if (panel.runModal() != NSModalResponseOK) return;
    NSDicomString::saveAsText_withName(pFile, CStringA(panel.URL().toLocalFile().toUtf8().constData()));
}

void NSSelectTagFromHeader::onButtonOK()
{
    NSTableView* table = tableView();
    if (!table || !pFile) return;
    const NSIndexSet rows = table->selectedRowIndexes();
    if (rows.count() == 0) return;
    const NSInteger row = NSInteger(rows.firstIndex());
    // The element is found by the numbers its row shows, as the list presents it.
    bool okGroup = false, okElement = false;
    const unsigned group = table->textAtColumn_row(0, row).toUInt(&okGroup, 16);
    const unsigned element = table->textAtColumn_row(1, row).toUInt(&okElement, 16);
    if (!okGroup || !okElement) return;
    pTag = pFile->GetTag((unsigned short)group, (unsigned short)element);
    closeCode = 1;
    close();
}

void NSSelectTagFromHeader::onButtonCancel()
{
    closeCode = 0;
    pTag = nullptr;
    close();
}

void NSSelectTagFromHeader::windowWillClose()
{
    NSApplication::sharedApplication()->stopModalWithCode(closeCode);
}

NSModalResponse NSSelectTagFromHeader::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    return NSApplication::sharedApplication()->runModalForWindow(w);
}
