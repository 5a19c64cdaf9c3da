/*
 * Lets the user type a convolution mask into a fixed grid of text fields and turns it into a
 * CMaskList for the filter. Choosing a size enables a block of cells and resets the mask; typing
 * in a cell recomputes the divider and decides whether Preview and OK are available.
 * updateMaskList then copies the fields into clMaskList, which filterImage passes on, so edits
 * reach the filter only through that copy.
 */
#include "NSSimpleMask.h"

#include "NSComboBox.h"
#include "NSTextField.h"

#include <QAbstractButton>
#include <cstdlib>
#include <memory>

void NSSimpleMask::windowDidLoad()
{
    NSFilterDialog::windowDidLoad();
    setEditorArray();
    if (auto* combo = outlet<NSComboBox>("comboSize"))
    {
        combo->selectItemAtIndex(1);
        combo->setAction([this] { onComboSizeChanged(); });
    }
    if (auto* reset = outlet<QAbstractButton>("buttonResetArray"))
        QObject::connect(reset, &QAbstractButton::clicked, this, [this] { onButtonResetArray(); });
    // Matches item 1 selected in the size list above. The reset reads the enabled state, so it
    // comes second: nine ones and a divider of 9.
    enable3X3Mask();
    onButtonResetArray();
}

void NSSimpleMask::setEditorArray()
{
    // Whole numbers only, negative ones included.
    auto integers = std::make_shared<NSNumberFormatter>();
    integers->setNumberStyle(NSNumberFormatterNoStyle);
    integers->setAllowsFloats(false);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
        {
            // Names count from 1 and the array from 0: pEdit[0][0] is textField11 and pEdit[6][6]
            // is textField77.
            const QByteArray name = QByteArray("textField") + char('1' + r) + char('1' + c);
            pEdit[r][c] = outlet<NSTextField>(name.constData());
            if (!pEdit[r][c]) continue;
            pEdit[r][c]->setFormatter(integers);
            pEdit[r][c]->setDelegate(this);
            pEdit[r][c]->setIntValue(0);
        }
    for (const char* name : {"textFieldDivider", "textFieldOffset"})
        if (auto* field = outlet<NSTextField>(name))
        {
            field->setFormatter(integers);
            field->setDelegate(this);
        }
    if (auto* divider = outlet<NSTextField>("textFieldDivider")) divider->setIntValue(1);
    if (auto* offset = outlet<NSTextField>("textFieldOffset")) offset->setIntValue(0);
}

// Both bounds are 1-based and serve rows and columns alike: 3 to 5 enables the nine cells around
// the centre (4, 4).
void NSSimpleMask::enableCells(int first, int last)
{
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 7; ++c)
            if (NSTextField* field = cell(r, c))
                field->setEnabled(r >= first && r <= last && c >= first && c <= last);
}

void NSSimpleMask::onComboSizeChanged()
{
    const auto* combo = outlet<NSComboBox>("comboSize");
    switch (combo ? combo->indexOfSelectedItem() : -1)
    {
    case 0:
        enable2X2Mask();
        break;
    case 1:
        enable3X3Mask();
        break;
    case 2:
        enable5X5Mask();
        break;
    case 3:
        enable7X7Mask();
        break;
    default:
        break;
    }
    onButtonResetArray();
}

void NSSimpleMask::onButtonResetArray()
{
    int enabled = 0;
    for (auto& row : pEdit)
        for (NSTextField* field : row)
        {
            if (!field) continue;
            // Disabled cells get 0 rather than a blank, because allCellsFilled looks at them too.
            field->setIntValue(field->isEnabled() ? 1 : 0);
            enabled += field->isEnabled() ? 1 : 0;
        }
    if (auto* divider = outlet<NSTextField>("textFieldDivider")) divider->setIntValue(std::max(enabled, 1));
    for (const char* name : {"buttonPreview", "buttonOK"})
        if (auto* button = outlet<QAbstractButton>(name)) button->setEnabled(true);
}

bool NSSimpleMask::allCellsFilled() const
{
    for (const auto& row : pEdit)
        for (const NSTextField* field : row)
            if (field && field->stringValue().trimmed().isEmpty()) return false;
    return true;
}

void NSSimpleMask::controlTextDidChange(const NSNotification& notification)
{
    auto* divider = outlet<NSTextField>("textFieldDivider");
    if (divider && notification.object() == divider)
    {
        // Zero cannot serve as a divider, so it turns into 1 at once.
        if (divider->intValue() == 0) divider->setIntValue(1);
        return;
    }
    const bool filled = allCellsFilled();
    for (const char* name : {"buttonPreview", "buttonOK"})
        if (auto* button = outlet<QAbstractButton>(name)) button->setEnabled(filled);
    // This replaces a divider typed by hand.
    updateDivider();
}

// Ones in nine cells give 9, a centre of 5 with four neighbours of -1 gives 1, and a sum of -3
// gives 3: the sign is dropped so that the computed divider stays positive.
void NSSimpleMask::updateDivider()
{
    long sum = 0;
    for (const auto& row : pEdit)
        for (const NSTextField* field : row)
            if (field && field->isEnabled()) sum += field->intValue();
    if (auto* divider = outlet<NSTextField>("textFieldDivider"))
        divider->setIntegerValue(sum == 0 ? 1 : std::labs(sum));
}

void NSSimpleMask::updateMaskList()
{
    int cells[7][7] = {};
    // Disabled cells go in as 0, so a smaller mask still fills the whole 7 x 7 array.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            cells[r][c] = pEdit[r][c] && pEdit[r][c]->isEnabled() ? pEdit[r][c]->intValue() : 0;
    const auto* divider = outlet<NSTextField>("textFieldDivider");
    const auto* offset = outlet<NSTextField>("textFieldOffset");
    const auto* combo = outlet<NSComboBox>("comboSize");
    clMaskList.Fill(cells, divider ? divider->intValue() : 1, offset ? offset->intValue() : 0,
                    combo ? int(combo->indexOfSelectedItem()) : 1);
}
