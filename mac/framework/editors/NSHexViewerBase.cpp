/*
 * Shows a byte buffer in a grid, together with its length and the readouts of the value at the
 * cursor. Pointer and length are kept here and may be set before or after the window loads:
 * windowDidLoad hands the grid what is stored by then, and setData_ofSize passes later buffers
 * straight on. Closing drops the pointer here and in the grid, so a new run needs its data set
 * again.
 */
#include "NSHexViewerBase.h"

#include "NSApplication.h"
#include "NSScrollView.h"
#include "NSTableView.h"
#include "NSTextField.h"
#include "NSUserOptions.h"

#include <QPushButton>

NSHexViewerBase::NSHexViewerBase(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSHexViewerBase::initialize()
{
    pData = nullptr;
    nDataSize = 0;
}

NSTextField* NSHexViewerBase::textFieldSize() const
{
    return outlet<NSTextField>("textFieldSize");
}

NSScrollView* NSHexViewerBase::scrollView() const
{
    return outlet<NSScrollView>("scrollView");
}

NSHexView* NSHexViewerBase::hexView() const
{
    return outlet<NSHexView>("hexView");
}

NSTableView* NSHexViewerBase::readoutTable() const
{
    return outlet<NSTableView>("tableHexValue");
}

void NSHexViewerBase::windowDidLoad()
{
    if (NSHexView* grid = hexView())
    {
        grid->initialize();
        grid->setParent(scrollView());
        // The true makes this first buffer the grid's saved copy too; without data the grid starts
        // with null and length 0.
        grid->setEditorData_ofSize_updateOriginal(pData, nDataSize, true);
        grid->enableEditing(false);
        grid->setResponder(this);
    }
    m_tableHexValue.setHexView(hexView());
    if (NSTableView* table = readoutTable())
    {
        table->setDataSource(&m_tableHexValue);
        table->setDelegate(&m_tableHexValue);
    }
    if (auto* header = outlet<NSHexViewHeader>("hexViewHeader")) header->calculate();
    showSize();
}

void NSHexViewerBase::windowWillClose()
{
    pData = nullptr;
    nDataSize = 0;
    // The grid must not draw a buffer its owner is about to release.
    if (NSHexView* grid = hexView()) grid->setEditorData_ofSize_updateOriginal(nullptr, 0, false);
}

void NSHexViewerBase::setData_ofSize(unsigned char* data, uint64_t size)
{
    // Compared before pData is overwritten. The same pointer with a new length counts as the same
    // buffer, so the grid's saved copy stays.
    const bool another = data != pData;
    pData = data;
    nDataSize = size;
    // Storing is enough before loading, since windowDidLoad reads both members.
    if (!isWindowLoaded()) return;
    // A new buffer is what Restore goes back to from now on.
    if (NSHexView* grid = hexView()) grid->setEditorData_ofSize_updateOriginal(data, size, another);
    // Called after the grid has the new bytes, so a subclass's override finds them there.
    hexValueChanged();
    showSize();
}

void NSHexViewerBase::showSize()
{
    if (NSTextField* field = textFieldSize())
        field->setStringValue(LoadLocaleText(QStringLiteral("%1 (Bytes)")).arg(qulonglong(nDataSize)));
}

void NSHexViewerBase::connectButton(const char* name, std::function<void()> action)
{
    // With this as the context object, Qt drops the connection when the panel is destroyed, so the
    // action cannot run on a dead panel.
    if (auto* button = outlet<QPushButton>(name))
        QObject::connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
}

void NSHexViewerBase::bringToFront()
{
    if (QWidget* w = isWindowLoaded() ? window() : nullptr)
    {
        w->raise();
        w->activateWindow();
    }
}

NSModalResponse NSHexViewerBase::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    return NSApplication::sharedApplication()->runModalForWindow(w);
}
