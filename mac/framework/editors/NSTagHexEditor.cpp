#include "NSTagHexEditor.h"
#include "NSUserOptions.h"

#include "NSApplication.h"
#include "NSBox.h"
#include "NSFrameHEXViewer.h"
#include "NSNumberFormatter.h"
#include "NSOpenPanel.h"
#include "NSTableView.h"
#include "NSTextField.h"
#include "NSUtilities.h"
#include "HexFileRead.h"
#include "TagHexEditing.h"

#include <QFile>
#include <QPushButton>

#include <cstdlib>

NSTagHexEditor::NSTagHexEditor(NSString nibName) : NSDicomHeaderHEXViewer(std::move(nibName))
{
    m_bOwnsBuffer = false;
}

void NSTagHexEditor::initialize()
{
    NSDicomHeaderHEXViewer::initialize();
    theDescription = LoadLocaleText(QStringLiteral("File Contents"));
}

void NSTagHexEditor::setDescription(CStringA description)
{
    theDescription = QString::fromLatin1(description.GetString());
}

QWidget* NSTagHexEditor::tagDescription() const
{
    return outlet<NSBox>("tagDescription");
}
QPushButton* NSTagHexEditor::buttonDeleteData() const
{
    return outlet<QPushButton>("buttonDeleteData");
}
QPushButton* NSTagHexEditor::buttonExportToFile() const
{
    return outlet<QPushButton>("buttonExportToFile");
}
NSTextField* NSTagHexEditor::textFieldHEXValue() const
{
    return outlet<NSTextField>("textFieldHEXValue");
}
NSTextField* NSTagHexEditor::textFieldASCIIValue() const
{
    return outlet<NSTextField>("textFieldASCIIValue");
}
QPushButton* NSTagHexEditor::buttonSetHEXValue() const
{
    return outlet<QPushButton>("buttonSetHEXValue");
}
QPushButton* NSTagHexEditor::buttonSetASCIIValue() const
{
    return outlet<QPushButton>("buttonSetASCIIValue");
}

void NSTagHexEditor::setData_ofSize(unsigned char* data, uint64_t size)
{
    NSHexViewerBase::setData_ofSize(data, size);
    if (!isWindowLoaded()) return;
    if (NSTableView* table = readoutTable()) table->reloadData();
    EnableDataButtons();
}

void NSTagHexEditor::windowDidLoad()
{
    // The base's only: this panel shows no data set, tree or image.
    NSHexViewerBase::windowDidLoad();
    closeCode = 0;
    if (NSHexView* grid = hexView()) grid->enableEditing(true);
    if (auto* box = outlet<NSBox>("tagDescription")) box->setTitle(theDescription);
    for (NSTextField* field : {textFieldHEXValue(), textFieldASCIIValue()})
        if (field) field->setDelegate(this);
    const std::pair<const char*, void (NSTagHexEditor::*)()> buttons[] = {
        {"buttonAddBytes", &NSTagHexEditor::onButtonAddBytes},
        {"buttonDeleteData", &NSTagHexEditor::onButtonDeleteData},
        {"buttonReload", &NSTagHexEditor::onButtonReload},
        {"buttonCalculator", &NSTagHexEditor::onButtonCalculator},
        {"buttonLoadFromFile", &NSTagHexEditor::onButtonLoadFromFile},
        {"buttonExportToFile", &NSTagHexEditor::onButtonExportToFile},
        {"buttonSetHEXValue", &NSTagHexEditor::onButtonSetHEXValue},
        {"buttonSetASCIIValue", &NSTagHexEditor::onButtonSetASCIIValue},
        {"buttonHelp", &NSDicomHeaderHEXViewer::onButtonHelp},
        {"buttonCancel", &NSTagHexEditor::onButtonCancel},
        {"buttonOK", &NSTagHexEditor::onButtonOK},
    };
    for (const auto& [name, handler] : buttons)
        connectButton(name, [this, handler = handler] { (this->*handler)(); });
    if (auto* calculator = outlet<QPushButton>("buttonCalculator"))
        calculator->setEnabled(NSUtilities::canLaunchCalculator());
    EnableDataButtons();
    hexValueChanged();
}

void NSTagHexEditor::windowWillClose()
{
    // The buffer goes back to the caller as it is now: getData and getDataSize still hand it over after
    // the run, and nothing is released here.
    if (NSHexView* grid = hexView()) grid->setEditorData_ofSize_updateOriginal(nullptr, 0, false);
    NSApplication::sharedApplication()->stopModalWithCode(closeCode);
}

void NSTagHexEditor::EnableDataButtons()
{
    const bool any = nDataSize > 0;
    if (QPushButton* b = buttonDeleteData()) b->setEnabled(any);
    if (QPushButton* b = buttonExportToFile()) b->setEnabled(any);
}

void NSTagHexEditor::FillFieldsFromCursor()
{
    NSHexView* grid = hexView();
    NSTextField* hex = textFieldHEXValue();
    NSTextField* character = textFieldASCIIValue();
    unsigned char byte = 0;
    const bool cursor = grid && grid->getHighlightedCharValue(&byte);
    if (!cursor)
    {
        for (NSTextField* field : {hex, character})
            if (field)
            {
                field->setStringValue(QStringLiteral(" "));
                field->setEnabled(false);
            }
        for (QPushButton* b : {buttonSetHEXValue(), buttonSetASCIIValue()})
            if (b) b->setEnabled(false);
        return;
    }
    const NSString actual = grid->getActualChar();
    if (hex)
    {
        hex->setStringValue(grid->getHEXValue());
        hex->setEnabled(true);
    }
    if (character)
    {
        character->setStringValue(actual);
        character->setEnabled(true);
    }
    if (QPushButton* b = buttonSetHEXValue()) b->setEnabled(true);
    if (QPushButton* b = buttonSetASCIIValue()) b->setEnabled(!actual.isEmpty());
}

void NSTagHexEditor::hexValueChanged()
{
    if (NSTableView* table = readoutTable()) table->reloadData();
    FillFieldsFromCursor();
}

void NSTagHexEditor::controlTextDidChange(const NSNotification& notification)
{
    NSTextField* hex = textFieldHEXValue();
    NSTextField* character = textFieldASCIIValue();
    QObject* field = notification.object();
    if (hex && field == hex)
    {
        const std::string passed = TagHexEditing::HexFieldText(hex->stringValue().toStdString());
        hex->setStringValue(QString::fromStdString(passed));
        if (QPushButton* b = buttonSetHEXValue()) b->setEnabled(!passed.empty());
    }
    else if (character && field == character)
    {
        const std::string passed = TagHexEditing::CharFieldText(character->stringValue().toStdString());
        character->setStringValue(QString::fromStdString(passed));
        if (QPushButton* b = buttonSetASCIIValue()) b->setEnabled(!passed.empty());
    }
}

void NSTagHexEditor::onButtonSetHEXValue()
{
    NSHexView* grid = hexView();
    NSTextField* hex = textFieldHEXValue();
    if (!grid || !hex) return;
    grid->setHighlightedCharValue(TagHexEditing::HexFieldByte(hex->stringValue().toStdString()));
    hexValueChanged();
}

void NSTagHexEditor::onButtonSetASCIIValue()
{
    NSHexView* grid = hexView();
    NSTextField* character = textFieldASCIIValue();
    if (!grid || !character) return;
    const QByteArray text = character->stringValue().toUtf8();
    if (text.isEmpty()) return;
    grid->setHighlightedCharValue(static_cast<unsigned char>(text[0]));
    hexValueChanged();
}

void NSTagHexEditor::ShowChangedData()
{
    if (NSHexView* grid = hexView()) grid->setEditorData_ofSize_updateOriginal(pData, nDataSize, false);
    hexValueChanged();
    showSize();
    EnableDataButtons();
}

void NSTagHexEditor::TakeGridData()
{
    NSHexView* grid = hexView();
    if (!grid) return;
    unsigned char* data = nullptr;
    uint64_t size = 0;
    grid->getEditorData_andSize(&data, &size);
    pData = data;
    nDataSize = size;
}

void NSTagHexEditor::onButtonAddBytes()
{
    NSAddBytes dialog;
    const NSModalResponse answer = dialog.runModal();
    const long long count = answer == 1 ? dialog.getNumberOfBytes() : 0;
    NSHexView* grid = hexView();
    if (count > 0 && grid)
    {
        uint64_t cursor = grid->getHighlightedChar();
        if (cursor >= nDataSize) cursor = NSHexView::kNone;
        if (TagHexEditing::AddZeroBytes(pData, nDataSize, cursor, uint64_t(count))) ShowChangedData();
    }
    bringToFront();
}

void NSTagHexEditor::onButtonDeleteData()
{
    NSHexView* grid = hexView();
    if (!grid) return;
    grid->deleteData();
    TakeGridData();
    ShowChangedData();
}

void NSTagHexEditor::onButtonReload()
{
    NSHexView* grid = hexView();
    if (!grid) return;
    // Back to the value the panel opened with: the saved copy taken when the window loaded.
    grid->undo();
    TakeGridData();
    hexValueChanged();
    showSize();
    EnableDataButtons();
}

void NSTagHexEditor::onButtonCalculator()
{
    NSUtilities::launchCalculator();
}

void NSTagHexEditor::onButtonLoadFromFile()
{
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setAllowsMultipleSelection(false);
    panel.setAllowedFileTypes({QStringLiteral("bin")});
    if (panel.runModal() != NSModalResponseOK) return;
    const HexFileRead::Result read =
        HexFileRead::Read(QFile::encodeName(panel.URL().toLocalFile()).toStdString());
    if (read.status != HexFileRead::Status::Read)
    {
        // The value stays: neither a file that cannot be opened nor one too large for memory replaces it.
        NSUtilities::showWarningMessage(QStringLiteral("The file could not be read!"));
        bringToFront();
        return;
    }
    if (NSHexView* grid = hexView()) grid->setEditorData_ofSize_updateOriginal(nullptr, 0, false);
    std::free(pData);
    pData = read.data;
    nDataSize = read.data ? read.size : 0;
    ShowChangedData();
    bringToFront();
}

void NSTagHexEditor::onButtonExportToFile()
{
    NSFrameHEXViewer::exportBytes(pData, nDataSize);
    bringToFront();
}

void NSTagHexEditor::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSTagHexEditor::onButtonOK()
{
    closeCode = 1;
    close();
}

// ------------------------------------------------------------------------------------------- NSAddBytes

NSAddBytes::NSAddBytes(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSTextField* NSAddBytes::textFieldNumberOfBytes() const
{
    return outlet<NSTextField>("textFieldNumberOfBytes");
}

void NSAddBytes::windowDidLoad()
{
    closeCode = 0;
    if (NSTextField* field = textFieldNumberOfBytes())
    {
        auto formatter = std::make_shared<NSNumberFormatter>();
        formatter->setAllowsFloats(false);
        field->setFormatter(formatter);
    }
    if (auto* ok = outlet<QPushButton>("buttonOK"))
        QObject::connect(ok, &QPushButton::clicked, this, [this] { onButtonOK(); });
    if (auto* cancel = outlet<QPushButton>("buttonCancel"))
        QObject::connect(cancel, &QPushButton::clicked, this, [this] { onButtonCancel(); });
}

long long NSAddBytes::getNumberOfBytes() const
{
    NSTextField* field = textFieldNumberOfBytes();
    if (!field) return 0;
    bool ok = false;
    const long long n = field->stringValue().trimmed().toLongLong(&ok);
    return ok && n > 0 ? n : 0;
}

NSModalResponse NSAddBytes::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    return NSApplication::sharedApplication()->runModalForWindow(w);
}

void NSAddBytes::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSAddBytes::onButtonOK()
{
    closeCode = 1;
    close();
}

void NSAddBytes::windowWillClose()
{
    NSApplication::sharedApplication()->stopModalWithCode(closeCode);
}
