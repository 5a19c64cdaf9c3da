// The editor of one Signed Short (SS) value.
#pragma once

#include "MCDlgTagIntegerValue.h"

#include <cstdint>

class MCDlgTagSS : public MCDlgTagIntegerValue<short>
{
  public:
    explicit MCDlgTagSS(CWnd* parent = nullptr);
};
