/*
 * Sets up the shared integer editor for uint32_t: typed numbers from 0 to 4294967295 are taken.
 */
#include "MCDlgTagUL.h"

MCDlgTagUL::MCDlgTagUL(CWnd* parent)
    : MCDlgTagIntegerValue(
          4416, parent, "UL", u"Enter a positive integer.",
          u"UL Unsigned Long\r\n\r\nUnsigned binary integer 32 bits long.\r\nRepresents an integer, n, in "
          u"the range: 0 <= n < 2^32.\r\n")
{
}
