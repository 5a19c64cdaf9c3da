// The editor of one Unsigned Short (US) value.
#pragma once

#include "MCDlgTagIntegerValue.h"

#include <cstdint>

class MCDlgTagUS : public MCDlgTagIntegerValue<uint16_t, int>
{
  public:
    explicit MCDlgTagUS(CWnd* parent = nullptr);
};
