// The Foundation value types the macOS code is written in, mapped onto Qt's.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

using NSString = QString;
using NSPoint = QPointF;
using NSSize = QSizeF;
using NSRect = QRectF;
using NSInteger = long;
using NSUInteger = unsigned long;
using NSModalResponse = long;

constexpr NSModalResponse NSModalResponseStop = -1000;
constexpr NSModalResponse NSModalResponseAbort = -1001;
constexpr NSModalResponse NSModalResponseContinue = -1002;
constexpr NSModalResponse NSAlertFirstButtonReturn = 1000;
constexpr NSModalResponse NSAlertSecondButtonReturn = 1001;
constexpr NSModalResponse NSAlertThirdButtonReturn = 1002;
