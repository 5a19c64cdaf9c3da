// Helpers of the header-template tests: the fixtures and read-backs of template_fixtures.py.
#pragma once

#include "MacTestSupport.h"

#include <QStringList>
#include <string>

// Runs template_fixtures.py with the arguments; its standard output.
inline std::string TemplateFixture(const QStringList& args)
{
    return Python3Output(
        QStringList{QStringLiteral(QM_SOURCE_DIR "/tests/mac/viewer/batch/template_fixtures.py")} + args);
}
