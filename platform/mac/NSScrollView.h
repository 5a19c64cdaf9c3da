// A scroll view that holds one document view filling it. Views that scroll themselves (the byte grid)
// are installed as its document view and keep their own scroll bars.
#pragma once

#include "MacTypes.h"

#include <QPointer>
#include <QWidget>

class NSScrollView : public QWidget
{
  public:
    explicit NSScrollView(QWidget* parent = nullptr);

    // Takes the view in, in place of the previous one (which is hidden, not deleted).
    void setDocumentView(QWidget* view);
    QWidget* documentView() const { return m_document; }
    // The scroll view's area in its own coordinates.
    NSRect bounds() const { return NSRect(rect()); }

  private:
    QPointer<QWidget> m_document;
};
