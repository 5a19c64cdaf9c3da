/*
 * Fills a widget with one document view through a box layout without margins, and registers a
 * factory for it with NSNib under the class's name.
 */
#include "NSScrollView.h"

#include "NSNib.h"

#include <QVBoxLayout>

namespace
{
const bool g_registered = (NSNib::registerClass(QStringLiteral("NSScrollView"),
                                                [](QWidget* parent) { return new NSScrollView(parent); }),
                           true);
}

NSScrollView::NSScrollView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void NSScrollView::setDocumentView(QWidget* view)
{
    if (view == m_document) return;
    auto* box = static_cast<QVBoxLayout*>(layout());
    // A document view deleted elsewhere reads as null through the QPointer and is skipped.
    if (m_document)
    {
        box->removeWidget(m_document);
        m_document->hide();
    }
    m_document = view;
    if (view)
    {
        view->setParent(this);
        box->addWidget(view);
        // setParent hides a widget, so it has to be shown again.
        view->show();
    }
}
