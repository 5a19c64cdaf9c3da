/*
 * Sets up the shared integer editor for short: typed numbers from -32768 to 32767 are taken.
 */
#include "MCDlgTagSS.h"

MCDlgTagSS::MCDlgTagSS(CWnd* parent)
    : MCDlgTagIntegerValue(
          4415, parent, "SS", u"Enter an integer.",
          u"SS Signed Short\r\n\r\nSigned binary integer 16 bits long in 2\'s complement "
          u"form.\r\nRepresents an integer, n, in the range:\r\n- 2^15 <= n <= (2^15 - 1).\r\n")
{
}
