#include "NewGuidString.h"

#include <QUuid>

CString NewGuidString()
{
    // A random (version 4) UUID is never the null one; the loop only guards the rule that a name
    // made from it is never a fixed text.
    QUuid id;
    while (id.isNull())
        id = QUuid::createUuid();
    return CString(id.toString(QUuid::WithoutBraces).toUpper().toStdU16String());
}
