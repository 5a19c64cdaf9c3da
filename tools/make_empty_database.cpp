// Writes the empty study database a viewer's bundle carries: every table and index, no row. An older
// file at the path is replaced, so the result never holds rows.
#include "DatabaseSchema.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_empty_database PATH\n");
        return 2;
    }
    const std::string path = argv[1];
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::remove((path + suffix).c_str());
    if (!DatabaseSchema::CreateMainDatabase(path.c_str()))
    {
        std::fprintf(stderr, "make_empty_database: cannot create %s\n", path.c_str());
        return 1;
    }
    return 0;
}
