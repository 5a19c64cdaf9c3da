// A column of radio cells, one selected at a time. The .ui file names the cells' titles in the string
// list property "cells"; code may add rows too.
#pragma once

#include "NSControlAction.h"

#include <QWidget>
#include <vector>

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

class NSMatrix : public QWidget, public NSControlAction
{
  public:
    explicit NSMatrix(QWidget* parent = nullptr);

    void addRowWithTitle(const QString& title);
    long numberOfRows() const { return long(m_cells.size()); }
    // -1 when no row is selected.
    long selectedRow() const;
    void selectCellAtRow_column(long row, long column);
    QRadioButton* cellAtRow_column(long row, long column) const;

  protected:
    bool event(QEvent* event) override;

  private:
    QVBoxLayout* m_layout;
    QButtonGroup* m_group;
    std::vector<QRadioButton*> m_cells;
};
