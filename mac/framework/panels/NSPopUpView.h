// The content of the transient message: a grey rounded rectangle with the class-wide message in
// white, centred.
#pragma once

#include "MacTypes.h"

#include <QWidget>

// The message every pop-up view draws.
extern NSString thePopUpMessage;

class NSPopUpView : public QWidget
{
  public:
    explicit NSPopUpView(QWidget* parent = nullptr);
    static void setMessage(const NSString& message) { thePopUpMessage = message; }

  protected:
    void paintEvent(QPaintEvent* event) override;
};
