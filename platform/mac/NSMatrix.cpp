/*
 * Lays radio buttons out in a column and uses an exclusive button group as the record of the
 * selection, with each button's group id equal to its row. Rows come from addRowWithTitle, called
 * by code or by event when the "cells" property is set.
 */
#include "NSMatrix.h"

#include <QButtonGroup>
#include <QDynamicPropertyChangeEvent>
#include <QRadioButton>
#include <QVBoxLayout>

NSMatrix::NSMatrix(QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_group(new QButtonGroup(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_group->setExclusive(true);
    // idClicked comes from a user's click and not from setChecked, so selecting a row in code
    // sends no action.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int) { sendAction(); });
}

void NSMatrix::addRowWithTitle(const QString& title)
{
    auto* cell = new QRadioButton(title, this);
    const int row = int(m_cells.size());
    cell->setObjectName(QStringLiteral("cell%1").arg(row));
    m_group->addButton(cell, row);
    m_layout->addWidget(cell);
    m_cells.push_back(cell);
}

long NSMatrix::selectedRow() const
{
    return m_group->checkedId();
}

void NSMatrix::selectCellAtRow_column(long row, long column)
{
    if (QRadioButton* cell = cellAtRow_column(row, column)) cell->setChecked(true);
}

QRadioButton* NSMatrix::cellAtRow_column(long row, long column) const
{
    // Column 0 is the only column; other positions give null, which selectCellAtRow_column
    // ignores.
    return column == 0 && row >= 0 && row < numberOfRows() ? m_cells[size_t(row)] : nullptr;
}

bool NSMatrix::event(QEvent* event)
{
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "cells")
    {
        for (const QString& title : property("cells").toStringList())
            addRowWithTitle(title);
    }
    return QWidget::event(event);
}
