/*
 * Adapts the shared real number editor to single precision, for FL and OF elements.
 */
#include "MCDlgTagFL.h"

#include "CDicomTag.h"

MCDlgTagFL::MCDlgTagFL(CWnd* parent) : MCDlgTagRealValue(4412, parent, 6, true) {}

bool MCDlgTagFL::TakesVR(const CStringA& vr) const
{
    return vr == "FL" || vr == "OF";
}

void MCDlgTagFL::LoadValue(const CDicomTag& tag)
{
    // Rounds to the nearest float, so 0.1 is held as about 0.100000001.
    m_fValue = static_cast<float>(tag.GetDecimalValue());
}

const char16_t* MCDlgTagFL::HelpText() const
{
    return u"Single precision binary floating point number represented in IEEE 754:1985 32-bit Floating "
           u"Point Number Format.\r\n";
}
