/*
 * Sets up the shared integer editor for int32_t: typed numbers from -2147483648 to 2147483647 are
 * taken.
 */
#include "MCDlgTagSL.h"

MCDlgTagSL::MCDlgTagSL(CWnd* parent)
    : MCDlgTagIntegerValue(
          4414, parent, "SL", u"Enter an integer.",
          u"SL Signed Long\r\n\r\nSigned binary integer 32 bits long in 2\'s complement form.\r\nRepresents "
          u"an integer, n, in the range:\r\n- 2^31 <= n <= (2^31 - 1).\r\n")
{
}
