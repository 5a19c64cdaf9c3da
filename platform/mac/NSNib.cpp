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

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUiLoader>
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

class Loader : public QUiLoader
{
  public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        const auto it = Factories().constFind(className);
        if (it == Factories().constEnd()) return QUiLoader::createWidget(className, parent, name);
        QWidget* w = it.value()(parent);
        if (w) w->setObjectName(name);
        return w;
    }
};
} // namespace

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

QWidget* NSNib::instantiate(const NSString& nibName, QWidget* parent)
{
    const QString path = pathForNib(nibName);
    if (path.isEmpty()) return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    Loader loader;
    return loader.load(&file, parent);
}
