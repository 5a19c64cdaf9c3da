/*
 * Builds a window from a .ui file, then replaces the texts it shows with translations. instantiate
 * finds the file through pathForNib, lets Qt's form loader build it with class names looked up in
 * a table of factories, and hands the result to localize, which uses a widget's current text as
 * the lookup key. The table is shared by the whole process, so a class must be registered before a
 * form naming it is loaded.
 */
#include "NSNib.h"

#include "NSBox.h"
#include "NSBundle.h"
#include "NSComboBox.h"
#include "NSColorWell.h"
#include "NSLevelIndicator.h"
#include "NSMatrix.h"
#include "NSPopUpButton.h"
#include "NSSegmentedControl.h"
#include "NSSlider.h"
#include "NSStepper.h"
#include "NSTextField.h"
#include "NSTextView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUiLoader>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBox>
#include <QTreeWidget>
#include <QWidget>

namespace
{
template <class T> NSNib::Factory Make()
{
    return [](QWidget* parent) -> QWidget* { return new T(parent); };
}

// The kit's own controls are known to every .ui file.
QHash<QString, NSNib::Factory>& Factories()
{
    // Built on first use, so registerClass also works from a static initializer elsewhere,
    // whatever order those run in.
    static QHash<QString, NSNib::Factory> factories = {
        {QStringLiteral("NSSlider"), Make<NSSlider>()},
        {QStringLiteral("NSStepper"), Make<NSStepper>()},
        {QStringLiteral("NSProgressIndicator"), Make<NSProgressIndicator>()},
        {QStringLiteral("NSLevelIndicator"), Make<NSLevelIndicator>()},
        {QStringLiteral("NSSegmentedControl"), Make<NSSegmentedControl>()},
        {QStringLiteral("NSMatrix"), Make<NSMatrix>()},
        {QStringLiteral("NSPopUpButton"), Make<NSPopUpButton>()},
        {QStringLiteral("NSTextField"), Make<NSTextField>()},
        {QStringLiteral("NSBox"), Make<NSBox>()},
        {QStringLiteral("NSTextView"), Make<NSTextView>()},
        {QStringLiteral("NSComboBox"), Make<NSComboBox>()},
        {QStringLiteral("NSColorWell"), Make<NSColorWell>()},
    };
    return factories;
}

// QUiLoader calls createWidget for the widgets of a form, so this override is where factories take
// over; class names without a factory go to Qt's own creation.
class Loader : public QUiLoader
{
  public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        const auto it = Factories().constFind(className);
        if (it == Factories().constEnd()) return QUiLoader::createWidget(className, parent, name);
        QWidget* w = it.value()(parent);
        // The factory receives only the parent, so the form's name is set here; findChild by name
        // depends on it.
        if (w) w->setObjectName(name);
        return w;
    }
};
// Buttons keep a translation's mnemonic; every other text shows without one.
NSString TrButton(const QString& text)
{
    return NSBundle::localizedStringForKey(text);
}

NSString Tr(const QString& text)
{
    return NSBundle::localizedLabelForKey(text);
}

// QTableWidget gives null for cells and headers that never received an item; those are passed
// over.
void LocalizeItem(QTableWidgetItem* item)
{
    if (item) item->setText(Tr(item->text()));
}

// Translates the item's columns, then descends, so one call on a top-level item covers its whole
// subtree.
void LocalizeItem(QTreeWidgetItem* item)
{
    if (!item) return;
    for (int c = 0; c < item->columnCount(); ++c)
        item->setText(c, Tr(item->text(c)));
    for (int i = 0; i < item->childCount(); ++i)
        LocalizeItem(item->child(i));
}

// Handles this widget alone; localize supplies the descendants. The classes tested below do not
// derive from one another, so at most one branch runs.
void LocalizeWidget(QWidget* w)
{
    if (!w->windowTitle().isEmpty()) w->setWindowTitle(Tr(w->windowTitle()));
    if (!w->toolTip().isEmpty()) w->setToolTip(Tr(w->toolTip()));
    if (!w->statusTip().isEmpty()) w->setStatusTip(Tr(w->statusTip()));
    if (!w->whatsThis().isEmpty()) w->setWhatsThis(Tr(w->whatsThis()));
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(TrButton(button->text()));
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(Tr(label->text()));
    else if (auto* box = qobject_cast<QGroupBox*>(w))
        box->setTitle(Tr(box->title()));
    else if (auto* line = qobject_cast<QLineEdit*>(w))
    {
        line->setPlaceholderText(Tr(line->placeholderText()));
        // A read-only field's text from the .ui file is a caption ("Unknown"), not a value.
        if (line->isReadOnly() && !line->text().isEmpty()) line->setText(Tr(line->text()));
    }
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->setPlaceholderText(Tr(plain->placeholderText()));
    else if (auto* rich = qobject_cast<QTextEdit*>(w))
        rich->setPlaceholderText(Tr(rich->placeholderText()));
    else if (auto* combo = qobject_cast<QComboBox*>(w))
    {
        // Items keep their data and index; only the texts shown change. The edit line is data.
        const QString typed = combo->isEditable() ? combo->currentText() : QString();
        // Changing the current item's text also rewrites an editable box's edit line, so that line
        // is saved before the loop and put back after it: with "Red" current and "Re" typed, it
        // still reads "Re".
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemText(i, Tr(combo->itemText(i)));
        if (combo->isEditable()) combo->setEditText(typed);
        combo->setPlaceholderText(Tr(combo->placeholderText()));
    }
    else if (auto* tabs = qobject_cast<QTabWidget*>(w))
    {
        // The pages are child widgets that localize reaches by itself. Labels keep their mnemonic
        // because a tab bar reads '&' as a shortcut marker.
        for (int i = 0; i < tabs->count(); ++i)
        {
            tabs->setTabText(i, TrButton(tabs->tabText(i)));
            tabs->setTabToolTip(i, Tr(tabs->tabToolTip(i)));
        }
    }
    else if (auto* toolBox = qobject_cast<QToolBox*>(w))
    {
        for (int i = 0; i < toolBox->count(); ++i)
            toolBox->setItemText(i, Tr(toolBox->itemText(i)));
    }
    else if (auto* list = qobject_cast<QListWidget*>(w))
    {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setText(Tr(list->item(i)->text()));
    }
    else if (auto* table = qobject_cast<QTableWidget*>(w))
    {
        for (int c = 0; c < table->columnCount(); ++c)
            LocalizeItem(table->horizontalHeaderItem(c));
        for (int r = 0; r < table->rowCount(); ++r)
        {
            LocalizeItem(table->verticalHeaderItem(r));
            for (int c = 0; c < table->columnCount(); ++c)
                LocalizeItem(table->item(r, c));
        }
    }
    else if (auto* tree = qobject_cast<QTreeWidget*>(w))
    {
        LocalizeItem(tree->headerItem());
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            LocalizeItem(tree->topLevelItem(i));
    }
}
} // namespace

// findChildren searches at every depth but leaves out the root, hence the separate call for it. As
// the shown text is the key, a second run would look up texts already translated.
void NSNib::localize(QWidget* root)
{
    if (!root) return;
    LocalizeWidget(root);
    for (QWidget* w : root->findChildren<QWidget*>())
        LocalizeWidget(w);
}

// A name already present gets the new factory in place of the old one, built-in controls included.
void NSNib::registerClass(const NSString& className, Factory factory)
{
    Factories().insert(className, std::move(factory));
}

NSString NSNib::pathForNib(const NSString& nibName)
{
    const QString compiled = QStringLiteral(":/mac/ui/") + nibName + QStringLiteral(".ui");
    if (QFileInfo::exists(compiled)) return compiled;
    return NSBundle::mainBundle().pathForResource_ofType(nibName, QStringLiteral("ui"));
}

// localize accepts null, so a form that fails to load needs no test of its own. Without a parent,
// the caller owns the window.
QWidget* NSNib::instantiate(const NSString& nibName, QWidget* parent)
{
    const QString path = pathForNib(nibName);
    if (path.isEmpty()) return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    Loader loader;
    QWidget* w = loader.load(&file, parent);
    localize(w);
    return w;
}
