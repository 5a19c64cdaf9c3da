/*
 * Runs a small modal panel that edits two numbers. Loading the window zeroes both values, so the
 * setter loads it first and then stores and shows the caller's numbers. Typing is filtered as it
 * happens, OK reads the fields back into the members, and closing the window ends the modal run
 * with closeCode.
 */
#include "NSPhysicalDelta.h"

#include "EditorPanelSupport.h"
#include "NSApplication.h"
#include "NSNumberFormatter.h"
#include "NSTextField.h"

#include <QPushButton>

NSPhysicalDelta::NSPhysicalDelta(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSPhysicalDelta::windowDidLoad()
{
    closeCode = 0;
    deltaX = deltaY = 0;
    m_formatter = std::make_shared<NSNumberFormatter>();
    m_formatter->setNumberStyle(NSNumberFormatterDecimalStyle);
    m_formatter->setMaximumFractionDigits(9);
    m_formatter->setDecimalSeparator(QStringLiteral("."));
    for (const char* name : {"textFieldDeltaX", "textFieldDeltaY"})
        if (auto* field = outlet<NSTextField>(name))
        {
            field->setFormatter(m_formatter);
            field->setDelegate(this);
            field->setStringValue(QStringLiteral("0.0"));
        }
    if (auto* ok = outlet<QPushButton>("buttonOK"))
        QObject::connect(ok, &QPushButton::clicked, this, [this] { onButtonOK(); });
    if (auto* cancel = outlet<QPushButton>("buttonCancel"))
        QObject::connect(cancel, &QPushButton::clicked, this, [this] { onButtonCancel(); });
}

void NSPhysicalDelta::setDeltaX_andY(double x, double y)
{
    // Forces the load now: windowDidLoad sets both deltas to 0 and would wipe values stored before
    // it ran.
    window();
    deltaX = x;
    deltaY = y;
    // The text shows six decimals, so 0.0123456789 appears as 0.012346, while the member keeps the
    // full value until OK reads the field.
    if (auto* field = outlet<NSTextField>("textFieldDeltaX")) field->setStringValue(QString::asprintf("%.6f", x));
    if (auto* field = outlet<NSTextField>("textFieldDeltaY")) field->setStringValue(QString::asprintf("%.6f", y));
}

void NSPhysicalDelta::getDeltaX_andY(double& x, double& y) const
{
    x = deltaX;
    y = deltaY;
}

// Tests single characters, not the form of the number: "1a,2 mm" becomes "1,2", but "+-1" passes
// unchanged.
QString NSPhysicalDelta::FilterDeltaText(const QString& text)
{
    static const QString kept = QStringLiteral("\b.,0123456789+-");
    QString out;
    for (QChar c : text)
        if (kept.contains(c)) out += c;
    return out;
}

void NSPhysicalDelta::controlTextDidChange(const NSNotification& notification)
{
    auto* field = dynamic_cast<NSTextField*>(notification.object());
    if (!field) return;
    const QString filtered = FilterDeltaText(field->stringValue());
    // Writes back only when something was removed, so accepted typing leaves the field untouched.
    if (filtered != field->stringValue()) field->setStringValue(filtered);
}

void NSPhysicalDelta::onButtonOK()
{
    // A field absent from the nib leaves its delta as it was.
    if (const auto* field = outlet<NSTextField>("textFieldDeltaX")) deltaX = field->doubleValue();
    if (const auto* field = outlet<NSTextField>("textFieldDeltaY")) deltaY = field->doubleValue();
    closeCode = 1;
    close();
}

void NSPhysicalDelta::onButtonCancel()
{
    closeCode = 0;
    close();
}

// OK, Cancel and the close box all end the run here, so closeCode has to be set before close().
void NSPhysicalDelta::windowWillClose() { EditorPanel::EndRun(*this, long(closeCode)); }

NSModalResponse NSPhysicalDelta::runModal()
{
    if (!window()) return 0;
    closeCode = 0; // an earlier OK does not make a later close box count as OK
    return EditorPanel::Run(*this);
}
