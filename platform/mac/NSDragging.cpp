/*
 * Carries typed data through a Qt drag and makes the bytes only when they are read. The source
 * registers a provider for each type and starts the drag; Qt or the dragging information then asks
 * for a type, which ends in dataForType() on the pasteboard. Type names are turned into private
 * MIME names on the way out and matched by building the same names again.
 */
#include "NSDragging.h"

#include <QDrag>
#include <QWidget>

QString NSDraggingMimeType(const NSString& pasteboardType)
{
    return QStringLiteral("application/x-nspasteboard-") + pasteboardType;
}

void NSDraggingPasteboard::setDataProviderForType(const NSString& type, Provider provider)
{
    // A type appears once in the list: setting it again swaps the provider and keeps its place in
    // the order.
    for (auto& [t, p] : m_providers)
        if (t == type)
        {
            p = std::move(provider);
            return;
        }
    m_providers.emplace_back(type, std::move(provider));
}

QByteArray NSDraggingPasteboard::dataForType(const NSString& type) const
{
    // Bytes made earlier win over the provider, so a provider has to be in place before the first
    // read of its type.
    for (const auto& [t, bytes] : m_made)
        if (t == type) return bytes;
    for (const auto& [t, provider] : m_providers)
        if (t == type)
        {
            ++m_nProvided;
            QByteArray bytes = provider ? provider() : QByteArray();
            // An empty result is kept too, so a provider with nothing to give is not asked again.
            m_made.emplace_back(type, bytes);
            return bytes;
        }
    return QByteArray();
}

bool NSDraggingPasteboard::hasType(const NSString& type) const
{
    for (const auto& provider : m_providers)
        if (provider.first == type) return true;
    return false;
}

QStringList NSDraggingPasteboard::types() const
{
    QStringList list;
    for (const auto& provider : m_providers) list << provider.first;
    return list;
}

QStringList NSDraggingPasteboard::formats() const
{
    // Lists the formats from the registered types alone; no provider runs, so a target can look at
    // the offer at no cost.
    QStringList list;
    for (const auto& provider : m_providers) list << NSDraggingMimeType(provider.first);
    return list;
}

bool NSDraggingPasteboard::hasFormat(const QString& mimeType) const
{
    return formats().contains(mimeType);
}

QVariant NSDraggingPasteboard::retrieveData(const QString& mimeType, QMetaType) const
{
    for (const auto& provider : m_providers)
        if (NSDraggingMimeType(provider.first) == mimeType) return dataForType(provider.first);
    return QVariant();
}

QByteArray NSDraggingInfo::dataForType(const NSString& type) const
{
    if (!m_data) return QByteArray();
    // A drag begun in this program can arrive as the source's own object and is read directly;
    // other data is looked up by the private MIME name.
    if (auto* lazy = dynamic_cast<const NSDraggingPasteboard*>(m_data)) return lazy->dataForType(type);
    return m_data->data(NSDraggingMimeType(type));
}

bool NSDraggingInfo::hasType(const NSString& type) const
{
    return m_data && m_data->hasFormat(NSDraggingMimeType(type));
}

NSDragOperation NSDragging::beginDraggingFrom(QWidget* source, NSDraggingPasteboard* data, NSDragOperation mask)
{
    // On this early return the data is not taken over and still belongs to the caller.
    if (!source || !data) return NSDragOperationNone;
    Qt::DropActions actions;
    // Only these three bits have a Qt action: 17 offers copy and move, while a mask of 4 sets none
    // and is offered as a copy below.
    if (mask & NSDragOperationCopy) actions |= Qt::CopyAction;
    if (mask & NSDragOperationMove) actions |= Qt::MoveAction;
    if (mask & NSDragOperationLink) actions |= Qt::LinkAction;
    auto* drag = new QDrag(source);
    // From here the drag object owns the data, and Qt disposes of the drag itself, so neither is
    // deleted here.
    drag->setMimeData(data);
    switch (drag->exec(actions ? actions : Qt::CopyAction))
    {
    case Qt::CopyAction: return NSDragOperationCopy;
    case Qt::MoveAction: return NSDragOperationMove;
    case Qt::LinkAction: return NSDragOperationLink;
    // A cancelled or refused drag ends here.
    default: return NSDragOperationNone;
    }
}
