// Dragging between views over QDrag and QMimeData: a source offers data of a type that is made only
// when the target asks for it, and a target view registers the types it accepts and is asked, as the
// drag enters and when it is dropped, through the dragging information.
#pragma once

#include "MacTypes.h"

#include <QByteArray>
#include <QMimeData>
#include <QStringList>
#include <functional>

class QWidget;

using NSDragOperation = unsigned long;
constexpr NSDragOperation NSDragOperationNone = 0;
constexpr NSDragOperation NSDragOperationCopy = 1;
constexpr NSDragOperation NSDragOperationLink = 2;
constexpr NSDragOperation NSDragOperationGeneric = 4;
constexpr NSDragOperation NSDragOperationMove = 16;
constexpr NSDragOperation NSDragOperationEvery = ~0ul;

// A pasteboard type is carried as a MIME type of its own, so that a private type never mixes with
// what other programs put on a drag.
QString NSDraggingMimeType(const NSString& pasteboardType);

// The data a drag carries: each type's bytes come from its provider the first time a target reads
// them (a source that offers many types, or a large one, pays only for what is dropped).
class NSDraggingPasteboard : public QMimeData
{
  public:
    using Provider = std::function<QByteArray()>;
    void setDataProviderForType(const NSString& type, Provider provider);
    // The bytes of the type; empty when the drag has no data of it.
    QByteArray dataForType(const NSString& type) const;
    bool hasType(const NSString& type) const;
    QStringList types() const;
    // Times a provider was asked, for tests.
    int providedCount() const { return m_nProvided; }

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

  protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

  private:
    std::vector<std::pair<NSString, Provider>> m_providers;
    mutable std::vector<std::pair<NSString, QByteArray>> m_made;
    mutable int m_nProvided = 0;
};

// What a target learns of a drag: its data, the operations the source allows and where it is.
class NSDraggingInfo
{
  public:
    NSDraggingInfo(const QMimeData* data, NSDragOperation sourceMask, NSPoint location)
        : m_data(data), m_mask(sourceMask), m_location(location)
    {
    }
    NSDragOperation draggingSourceOperationMask() const { return m_mask; }
    // In the coordinates of the target view.
    NSPoint draggingLocation() const { return m_location; }
    // The bytes of a pasteboard type; empty when the drag lacks it.
    QByteArray dataForType(const NSString& type) const;
    bool hasType(const NSString& type) const;

  private:
    const QMimeData* m_data;
    NSDragOperation m_mask;
    NSPoint m_location;
};

class NSDragging
{
  public:
    // Starts a drag of the data from the widget; returns the operation the target performed. It runs
    // the platform's own drag loop, which tests do not enter: they call the target's handlers.
    static NSDragOperation beginDraggingFrom(QWidget* source, NSDraggingPasteboard* data, NSDragOperation mask);
};
