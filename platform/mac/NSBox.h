// A titled box around a group of controls; the title is the program's to set.
#pragma once

#include "MacTypes.h"

#include <QGroupBox>

class NSBox : public QGroupBox
{
  public:
    explicit NSBox(QWidget* parent = nullptr) : QGroupBox(parent) {}
    // title and setTitle are the group box's own.
};
