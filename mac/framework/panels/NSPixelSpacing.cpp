/*
 * Edits three spacing values in a modal panel and can return them to a second set, the originals.
 * The caller fills both sets before the window loads, because loading copies the current values
 * into the fields. Each field edit goes back into its member and re-evaluates the "From Header"
 * button; OK reads all the fields once more and closes with code 1. applyToSeries wraps the whole
 * path from reading a series' values to writing the accepted ones.
 */
#include "NSPixelSpacing.h"

#include "EditorPanelSupport.h"
#include "NSApplication.h"
#include "NSHelpManager.h"
#include "SelectionStatistics.h"

#include "NSNumberFormatter.h"
#include "NSTextField.h"

#include <QPushButton>

namespace
{
// The order is fixed as X, Y, thickness: ShowValues pairs these names with its values by index,
// and the handlers pick their field by the same index.
constexpr const char* kFields[3] = {"textFieldPixelSpacingX", "textFieldPixelSpacingY", "textFieldSliceThickness"};
} // namespace

NSPixelSpacing::NSPixelSpacing(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSPixelSpacing::windowDidLoad()
{
    closeCode = 0;
    // Decimal numbers with "." whatever the user's locale, to nine places.
    m_formatter = std::make_shared<NSNumberFormatter>();
    m_formatter->setNumberStyle(NSNumberFormatterDecimalStyle);
    m_formatter->setMaximumFractionDigits(9);
    m_formatter->setDecimalSeparator(QStringLiteral("."));
    const std::pair<const char*, void (NSPixelSpacing::*)()> fields[] = {
        {kFields[0], &NSPixelSpacing::onTextFieldPixelSpacingX},
        {kFields[1], &NSPixelSpacing::onTextFieldPixelSpacingY},
        {kFields[2], &NSPixelSpacing::onTextFieldSliceThickness},
    };
    for (const auto& [name, action] : fields)
        if (auto* field = outlet<NSTextField>(name))
        {
            field->setFormatter(m_formatter);
            field->setDelegate(this);
            // The init-capture copies the member pointer into the lambda, which outlives the local
            // table it came from.
            field->setAction([this, action = action] { (this->*action)(); });
        }
    const std::pair<const char*, void (NSPixelSpacing::*)()> buttons[] = {
        {"buttonFromHeader", &NSPixelSpacing::onButtonFromHeader},
        {"buttonOK", &NSPixelSpacing::onButtonOK},
        {"buttonCancel", &NSPixelSpacing::onButtonCancel},
        {"buttonHelp", &NSPixelSpacing::onButtonHelp},
    };
    for (const auto& [name, action] : buttons)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this, [this, action = action] { (this->*action)(); });
    // Unlike closeCode, the spacing members are not reset on load, so the fields open on what the
    // caller stored. The button state comes from the same members.
    ShowValues();
    enableButton();
}

void NSPixelSpacing::ShowValues()
{
    const double values[3] = {dPixelSpacingX, dPixelSpacingY, dSliceThickness};
    for (int i = 0; i < 3; ++i)
        if (auto* field = outlet<NSTextField>(kFields[i])) field->setDoubleValue(values[i]);
}

// "From Header" is enabled as soon as one value differs from its original. The comparison is
// exact: with originals 0.5, 0.5 and 1, typing 0.6 for X enables it, and typing 0.5 again disables
// it.
void NSPixelSpacing::enableButton()
{
    if (auto* button = outlet<QPushButton>("buttonFromHeader"))
        button->setEnabled(!(dPixelSpacingX == dOrgPixelSpacingX && dPixelSpacingY == dOrgPixelSpacingY &&
                             dSliceThickness == dOrgSliceThickness));
}

// Gives 0 when the nib has no field of that name.
double NSPixelSpacing::FieldValue(const char* name) const
{
    const auto* field = outlet<NSTextField>(name);
    return field ? field->doubleValue() : 0;
}

// Finds which field was left by comparing addresses and runs the same handler as the field's own
// action. A handler may therefore run twice for one edit, which is harmless because it only
// re-reads the field.
void NSPixelSpacing::controlTextDidEndEditing(const NSNotification& notification)
{
    const QObject* field = notification.object();
    if (field == outlet<NSTextField>(kFields[0]))
        onTextFieldPixelSpacingX();
    else if (field == outlet<NSTextField>(kFields[1]))
        onTextFieldPixelSpacingY();
    else if (field == outlet<NSTextField>(kFields[2]))
        onTextFieldSliceThickness();
}

void NSPixelSpacing::onTextFieldPixelSpacingX()
{
    dPixelSpacingX = FieldValue(kFields[0]);
    enableButton();
}

void NSPixelSpacing::onTextFieldPixelSpacingY()
{
    dPixelSpacingY = FieldValue(kFields[1]);
    enableButton();
}

void NSPixelSpacing::onTextFieldSliceThickness()
{
    dSliceThickness = FieldValue(kFields[2]);
    enableButton();
}

// The members are restored before ShowValues, which copies them into the fields; enableButton then
// finds no difference and disables the button.
void NSPixelSpacing::onButtonFromHeader()
{
    dPixelSpacingX = dOrgPixelSpacingX;
    dPixelSpacingY = dOrgPixelSpacingY;
    dSliceThickness = dOrgSliceThickness;
    ShowValues();
    enableButton();
}

void NSPixelSpacing::onButtonOK()
{
    // Reads the fields directly, so a number still being typed counts even if its field has not
    // reported the end of editing.
    dPixelSpacingX = FieldValue(kFields[0]);
    dPixelSpacingY = FieldValue(kFields[1]);
    dSliceThickness = FieldValue(kFields[2]);
    closeCode = 1;
    close();
}

void NSPixelSpacing::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSPixelSpacing::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("pixel_spacing_slice_thickness_setup"));
}

// The common exit for OK, Cancel and the close box; closeCode becomes the result of the modal run.
void NSPixelSpacing::windowWillClose() { EditorPanel::EndRun(*this, long(closeCode)); }

NSModalResponse NSPixelSpacing::runModal()
{
    // Asking for the window also loads it, so windowDidLoad has run before the code is reset and
    // the loop starts.
    if (!window()) return 0;
    closeCode = 0; // an earlier OK does not make a later close box count as OK
    return EditorPanel::Run(*this);
}

bool NSPixelSpacing::applyToSeries(CDicomSeries* series)
{
    SpacingValues values;
    if (!SpacingValues::Of(series, values)) return false;
    NSPixelSpacing panel;
    // Both sets must be in place before runModal, whose window load fills the fields and sets the
    // button from them.
    panel.dPixelSpacingX = values.x;
    panel.dPixelSpacingY = values.y;
    panel.dSliceThickness = values.t;
    panel.dOrgPixelSpacingX = values.orgX;
    panel.dOrgPixelSpacingY = values.orgY;
    panel.dOrgSliceThickness = values.orgT;
    // Anything but OK leaves the series untouched. The edits live only in this local panel and
    // vanish with it.
    if (panel.runModal() != 1) return false;
    SpacingValues::Apply(series, values.frameNumber, panel.dPixelSpacingX, panel.dPixelSpacingY,
                         panel.dSliceThickness);
    return true;
}
