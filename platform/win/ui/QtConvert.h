// Conversions between the Windows kit's text and geometry and Qt's.
#pragma once

#include "CRect.h"
#include "CString.h"

#include <QRect>
#include <QString>

inline QString ToQString(const CString& s)
{
    // The length is passed on, so zero characters inside the text survive.
    return QString::fromUtf16(s.str().data(), static_cast<qsizetype>(s.str().size()));
}

inline QString ToQString(const char16_t* s)
{
    // Without a length, the text must end in a zero character.
    return s ? QString::fromUtf16(s) : QString();
}

inline CString FromQString(const QString& s)
{
    return CString(
        std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size())));
}

inline QRect ToQRect(const CRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

inline CRect FromQRect(const QRect& r)
{
    // QRect::right() is x + width - 1, so the exclusive edge is computed: x 10 and width 5 give
    // right 15, not 14.
    return CRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}
