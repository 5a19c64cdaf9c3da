// The document of a document/view program: the data the views show; a command target between the
// active view and the main window.
#pragma once

#include "CCmdTarget.h"

class CDocument : public CCmdTarget
{
  public:
    CDocument() = default;
    ~CDocument() override = default;
};
