// The editor of one Signed Long (SL) value.
#pragma once

#include "MCDlgTagIntegerValue.h"

#include <cstdint>

class MCDlgTagSL : public MCDlgTagIntegerValue<int32_t>
{
  public:
    explicit MCDlgTagSL(CWnd* parent = nullptr);
};
