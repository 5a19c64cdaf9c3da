/*
 * Adapts the shared real number editor to FD elements, taking no other value representation and
 * keeping the loaded number in double precision.
 */
#include "MCDlgTagFD.h"

#include "CDicomTag.h"

MCDlgTagFD::MCDlgTagFD(CWnd* parent) : MCDlgTagRealValue(4413, parent, 15, false) {}

bool MCDlgTagFD::TakesVR(const CStringA& vr) const
{
    return vr == "FD";
}

void MCDlgTagFD::LoadValue(const CDicomTag& tag)
{
    m_dValue = tag.GetDecimalValue();
}

const char16_t* MCDlgTagFD::HelpText() const
{
    return u"Double precision binary floating point number represented in IEEE 754:1985 64-bit Floating "
           u"Point Number Format.\r\n";
}
