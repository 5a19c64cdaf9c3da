// Ostrane, the disc viewer: it opens the DICOMDIR that lies beside its bundle when it starts.
#include "ViewerProgram.h"

int main(int argc, char** argv)
{
    return RunViewerProgram(argc, argv, QStringLiteral("Ostrane"));
}
