// The multi-line text view's program and typed changes, and the help disclosure fitting its window.
#include "NSHelpDisclosure.h"
#include "NSTextView.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// Drives two Qt-based view classes directly: a text view whose handler counts changes, and a
// button that hides and shows a help view inside a real layout.
TEST(NSTextViewTest, OnlyTypedChangesReachTheHandler)
{
    NSTextView view;
    int changes = 0;
    view.setTextDidChange([&] { ++changes; });
    // Text set by the program must not call the handler, or filling a field would look like user
    // input.
    view.setString(QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(view.string(), QStringLiteral("line 1\nline 2"));
    // typeString replaces the whole text and calls the handler once, not once for each of the five
    // characters.
    view.typeString(QStringLiteral("typed"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(view.string(), QStringLiteral("typed"));
    view.setEditable(false);
    EXPECT_FALSE(view.isEditable());
}

TEST(NSHelpDisclosureTest, HidingTheHelpShrinksTheWindowAndShowingRestoresIt)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* help = new NSTextView;
    help->setFixedHeight(200);
    auto* button = new QPushButton(QStringLiteral("Help"));
    layout->addWidget(new QPushButton(QStringLiteral("Value")));
    layout->addWidget(help);
    layout->addWidget(button);
    NSHelpDisclosure::attach(button, help, true);
    window.show();
    const int shown = window.height();
    button->click(); // hide
    EXPECT_TRUE(help->isHidden());
    // The help view is fixed at 200 pixels; layout spacing may go with it, so the window may
    // shrink by more.
    EXPECT_LE(window.height(), shown - 200);
    button->click(); // show again
    EXPECT_FALSE(help->isHidden());
    EXPECT_EQ(window.height(), shown);
}
