// Steppers and spin boxes of every window the program loads from its .ui files: each shows all it
// draws (its arrows whole, and a number it shows wider than the widest value it holds), checked with
// the windows laid out offscreen and, for Mouse Options and Smoothing, in the running program with the
// ranges those windows set.
#include "AppTestSupport.h"
#include "NSMenu.h"
#include "NSNib.h"
#include "NSStepper.h"
#include "NSTextField.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace
{
QStyleOptionSpinBox OptionOf(const QAbstractSpinBox* box)
{
    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.rect = box->rect();
    option.frame = box->hasFrame();
    option.buttonSymbols = box->buttonSymbols();
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp |
                         QStyle::SC_SpinBoxDown;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    return option;
}

// The widest text the box shows for any value it can hold (its ends, with prefix and suffix).
int WidestValueText(const QAbstractSpinBox* box)
{
    QStringList texts;
    if (const auto* spin = qobject_cast<const QSpinBox*>(box))
        for (int v : {spin->minimum(), spin->maximum()})
            texts << spin->prefix() + spin->locale().toString(v) + spin->suffix();
    else if (const auto* real = qobject_cast<const QDoubleSpinBox*>(box))
        for (double v : {real->minimum(), real->maximum()})
            texts << real->prefix() + real->locale().toString(v, 'f', real->decimals()) + real->suffix();
    const QFontMetrics metrics(box->font());
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
}

// Every spin box of the window, laid out as shown: both arrows whole inside it, and either no number
// at all (a stepper, whose field stands beside it) or a field wider than its widest value.
void ExpectSpinBoxesShowAllTheyDraw(QWidget* window, const QString& where)
{
    if (window->layout()) window->layout()->activate();
    QApplication::processEvents();
    const auto boxes = window->findChildren<QAbstractSpinBox*>();
    for (const QAbstractSpinBox* box : boxes)
    {
        if (!box->isVisibleTo(window)) continue;
        const std::string name = (where + QStringLiteral(" ") + box->objectName()).toStdString();
        const QStyleOptionSpinBox option = OptionOf(box);
        QStyle* style = box->style();
        for (QStyle::SubControl arrow : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown})
        {
            const QRect r = style->subControlRect(QStyle::CC_SpinBox, &option, arrow, box);
            EXPECT_TRUE(box->rect().contains(r)) << name << " arrow " << r.x() << "," << r.width() << " in "
                                                 << box->width();
            EXPECT_GE(r.width(), 8) << name;
            EXPECT_GE(r.height(), 4) << name;
        }
        const auto* edit = box->findChild<QLineEdit*>();
        const bool showsNumber = edit && edit->isVisibleTo(window);
        if (dynamic_cast<const NSStepper*>(box))
        {
            EXPECT_FALSE(showsNumber) << name << ": a stepper draws its arrows only";
            EXPECT_LE(box->width(), 40) << name << ": a stepper is as wide as its arrows";
            continue;
        }
        if (!showsNumber) continue;
        const QRect field = style->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, box);
        const QMargins margins = edit->textMargins();
        const int need = WidestValueText(box) + margins.left() + margins.right() + 4;
        EXPECT_GE(field.width(), need) << name;
        EXPECT_GE(edit->width(), need) << name;
    }
}

QStringList UiFiles()
{
    QStringList files;
    for (QDirIterator it(QStringLiteral(":/mac/ui"), {QStringLiteral("*.ui")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        files << it.next();
    files.sort();
    return files;
}
} // namespace

TEST(ControlWidths, EverySpinBoxOfEveryWindowShowsItsArrowsWholeAndNoCutNumber)
{
    const QStringList files = UiFiles();
    // The program's windows are there: far more than the few that hold steppers.
    ASSERT_GT(files.size(), 40);
    int steppers = 0;
    for (const QString& path : files)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const bool hasSpinBox = file.readAll().contains("Stepper") || path.contains(QStringLiteral("SpinBox"));
        if (!hasSpinBox) continue;
        // Loaded as a window controller loads its nib (the resource path under :/mac/ui names it).
        const QString nib = path.mid(QStringLiteral(":/mac/ui/").size()).chopped(3);
        std::unique_ptr<QWidget> window(NSNib::instantiate(nib));
        ASSERT_NE(window, nullptr) << nib.toStdString();
        window->show();
        steppers += int(window->findChildren<NSStepper*>().size());
        ExpectSpinBoxesShowAllTheyDraw(window.get(), nib);
    }
    // Mouse Options, Smoothing's radius, the level window, the tile layout and more hold them.
    EXPECT_GE(steppers, 20);
}

TEST(ControlWidths, MouseOptionsAndSmoothingStepThroughTheirArrowsAndKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ct.dcm"));
    ASSERT_EQ(RunPython3({QStringLiteral(QM_SOURCE_DIR "/tests/mac/viewer/app/image_tool_fixtures.py"),
                          QStringLiteral("write"), path, QStringLiteral("s16"), QStringLiteral("24"),
                          QStringLiteral("32"), QStringLiteral("2"), QStringLiteral("{}")})
                  .exitCode,
              0);
    apptest::LaunchedShell shell;
    ASSERT_NE(shell.delegate.openFile(path), nullptr);

    struct Case
    {
        QStringList menu;
        NSInteger tag;
        const char* stepper;
        const char* field;
    };
    const Case cases[] = {
        {{QStringLiteral("Options")}, 14030, "stepperSensitivity", "textFieldSensitivity"},
        {{QStringLiteral("Filter")}, 6013, "stepperRadius", "textRadius"},
    };
    for (const Case& c : cases)
    {
        NSMenuItem* item = apptest::MenuItem(c.menu, c.tag);
        ASSERT_NE(item, nullptr) << c.tag;
        bool answered = false;
        shell.driver.answerModal(
            [&](QWidget* window)
            {
                answered = true;
                ExpectSpinBoxesShowAllTheyDraw(window, window->windowTitle());
                auto* stepper = window->findChild<NSStepper*>(QString::fromLatin1(c.stepper));
                auto* field = window->findChild<NSTextField*>(QString::fromLatin1(c.field));
                ASSERT_TRUE(stepper && field) << c.stepper;
                // The field beside the stepper is wide enough for the stepper's largest value.
                const QString widest = QString::number(stepper->maximum());
                EXPECT_GE(field->width(), QFontMetrics(field->font()).horizontalAdvance(widest)) << c.field;
                // A click on the upper arrow steps up, and the keys go on stepping without a field.
                const int before = stepper->intValue();
                QStyleOptionSpinBox option = OptionOf(stepper);
                const QRect up =
                    stepper->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, stepper);
                NSMacTestDriver::click(stepper, up.center());
                EXPECT_EQ(stepper->intValue(), before + 1) << c.stepper;
                EXPECT_EQ(field->intValue(), before + 1) << c.field;
                stepper->setFocus();
                NSMacTestDriver::pressKey(stepper, Qt::Key_Down);
                EXPECT_EQ(stepper->intValue(), before) << c.stepper;
                EXPECT_EQ(field->intValue(), before) << c.field;
                NSMacTestDriver::click(window->findChild<QAbstractButton*>(QStringLiteral("buttonCancel")));
            });
        EXPECT_TRUE(item->sendAction()) << c.tag;
        EXPECT_TRUE(answered) << c.tag;
    }
}
