/*
 * Hands each block to the Qt application object as a queued call, so it runs on that object's
 * thread from the event loop. With no application, or with an empty block, nothing is queued.
 */
#include "NSOperationQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

NSOperationQueue* NSOperationQueue::mainQueue()
{
    static NSOperationQueue queue;
    return &queue;
}

void NSOperationQueue::addOperationWithBlock(std::function<void()> block)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !block) return;
    QMetaObject::invokeMethod(app, std::move(block), Qt::QueuedConnection);
}
