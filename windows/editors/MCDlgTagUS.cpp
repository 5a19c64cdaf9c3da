/*
 * Sets up the shared integer editor for uint16_t limits, 0 to 65535, with the value held as int.
 */
#include "MCDlgTagUS.h"

MCDlgTagUS::MCDlgTagUS(CWnd* parent)
    : MCDlgTagIntegerValue(
          4417, parent, "US", u"Enter an integer.",
          u"US Unsigned Short\r\n\r\nUnsigned binary integer 16 bits long.\r\nRepresents an integer, n, in "
          u"the range:\r\n0 <= n < 2^16.\r\n")
{
}
