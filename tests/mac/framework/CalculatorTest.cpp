/*
 * Checks how the "Calculator" user default becomes a command and whether that command starts. The
 * setting may be a plain string, taken as the program alone, or an array of strings holding the
 * program and its arguments. A launch does not wait for its program, so the second test watches
 * for a file that the program writes. Each test creates its MacHomeScope before it touches the
 * defaults.
 */
#include "MacTestSupport.h"
#include "NSUserDefaults.h"
#include "NSUtilities.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QThread>

TEST(NSUtilitiesCalculatorTest, UnsetOrMalformedCommandsStartNothing)
{
    MacHomeScope home;
    auto& defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_FALSE(NSUtilities::canLaunchCalculator());
    EXPECT_FALSE(NSUtilities::launchCalculator());
    // An array is rejected as a whole when one entry is not a string, even though /bin/true would
    // be a usable program.
    for (const QJsonValue& value : {QJsonValue(QString()), QJsonValue(QJsonArray{}), QJsonValue(QJsonArray{" "}),
                                    QJsonValue(QJsonArray{"/bin/true", 3}), QJsonValue(7)})
    {
        defaults.setObject_forKey(value, QStringLiteral("Calculator"));
        EXPECT_TRUE(NSUtilities::calculatorCommand().isEmpty());
        EXPECT_FALSE(NSUtilities::launchCalculator());
    }
    // This command is well formed, so it is returned, and the failure comes only from starting it.
    defaults.setObject_forKey(QStringLiteral("/no/such/calculator"), QStringLiteral("Calculator"));
    EXPECT_EQ(NSUtilities::calculatorCommand(), QStringList{QStringLiteral("/no/such/calculator")});
    EXPECT_FALSE(NSUtilities::launchCalculator());
}

// The program gets its arguments byte for byte: a shell would have expanded them or run the command
// substitution.
TEST(NSUtilitiesCalculatorTest, TheConfiguredCommandStartsWithoutAShell)
{
    MacHomeScope home;
    const QString out = home.path() + QStringLiteral("/argv.txt");
    const QString trap = home.path() + QStringLiteral("/trap");
    const QStringList arguments{QStringLiteral("$(touch %1)").arg(trap), QStringLiteral("a;touch %1").arg(trap),
                                QStringLiteral("*"), QStringLiteral("two words")};
    // With -c, sys.argv[1] is the output path and the arguments under test begin at sys.argv[2].
    QJsonArray command{QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                       QStringLiteral("import sys; open(sys.argv[1], 'w').write('\\n'.join(sys.argv[2:]))"), out};
    for (const QString& a : arguments)
        command.append(a);
    NSUserDefaults::standardUserDefaults().setObject_forKey(command, QStringLiteral("Calculator"));
    ASSERT_TRUE(NSUtilities::canLaunchCalculator());
    ASSERT_TRUE(NSUtilities::launchCalculator());
    QDeadlineTimer deadline(20000);
    // The size is tested rather than existence, since the file is empty between opening and
    // writing. A new QFileInfo each time avoids a cached size.
    while (!QFileInfo(out).size() && !deadline.hasExpired())
        QThread::msleep(20);
    // Leaves a moment for a stray command to create the trap file before its absence is checked.
    QThread::msleep(100);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), arguments.join(QLatin1Char('\n')));
    EXPECT_FALSE(QFileInfo::exists(trap));
}
