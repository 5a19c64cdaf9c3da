// Pellucor, the full viewer.
#include "ViewerProgram.h"

int main(int argc, char** argv)
{
    return RunViewerProgram(argc, argv, QStringLiteral("Pellucor"));
}
