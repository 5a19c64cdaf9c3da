// A hostile file for the viewers' opening tests: written by the loading fixtures into a folder of its
// own, which goes with it.
#pragma once

#include "TestSupport.h"

#include <QString>
#include <QTemporaryDir>

#include <string>
#include <vector>

struct HostileFile
{
    // The fixture script is called with the kind, the file's path and the kind's own arguments.
    HostileFile(const char* kind, const QString& name, const std::vector<std::string>& arguments = {})
        : path(folder.filePath(name))
    {
        std::vector<std::string> args{kind, path.toStdString()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        made = testsupport::MakeHostileFixture(testsupport::kHostileLoading, args);
    }

    QTemporaryDir folder;
    QString path;
    testsupport::CommandResult made;
};
