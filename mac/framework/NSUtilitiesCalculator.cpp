// The calculator the measuring panels and the Utilities menu start: a command the user configures.
#include "NSUtilities.h"
#include "NSUserDefaults.h"

#include <QJsonArray>
#include <QProcess>

QStringList NSUtilities::calculatorCommand()
{
    const QJsonValue value = NSUserDefaults::standardUserDefaults().objectForKey(QStringLiteral("Calculator"));
    QStringList command;
    if (value.isString())
        command << value.toString();
    else if (value.isArray())
        for (const QJsonValue& part : value.toArray())
        {
            // A list with anything but texts in it is no command we can trust to mean what it says.
            if (!part.isString()) return {};
            command << part.toString();
        }
    if (command.isEmpty() || command.front().trimmed().isEmpty()) return {};
    return command;
}

bool NSUtilities::launchCalculator()
{
    QStringList command = calculatorCommand();
    if (command.isEmpty()) return false;
    const QString program = command.takeFirst();
    // The arguments go to the program as they are: no shell sees them, so nothing in them is expanded.
    return QProcess::startDetached(program, command);
}
