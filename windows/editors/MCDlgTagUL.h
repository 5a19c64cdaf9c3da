// The editor of one Unsigned Long (UL) value.
#pragma once

#include "MCDlgTagIntegerValue.h"

#include <cstdint>

class MCDlgTagUL : public MCDlgTagIntegerValue<uint32_t>
{
  public:
    explicit MCDlgTagUL(CWnd* parent = nullptr);
};
