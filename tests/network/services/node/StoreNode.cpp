// A storage node as a process of its own, for tests that must kill it mid-association: it files into
// the given study database and image folder on the given port until it is ended.
//   store_node <database> <image folder> <log folder> <port> <AE title>
#include "DatabaseNetLink.h"
#include "DicomNetLib.h"
#include "MCServiceCP.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{
volatile std::sig_atomic_t g_stop = 0;
void Stop(int)
{
    g_stop = 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
    {
        std::fprintf(stderr, "usage: store_node <database> <image folder> <log folder> <port> <AE title>\n");
        return 2;
    }
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    DNL_InitDBase(argv[1], argv[2]);
    DNL_SetLogFolder(argv[3]);
    // Started as the program starts its node: what a kill cut short is mended beside the listener.
    DNL_SetConnectionServer(&MCServiceCP::ServeConnection);
    if (!DNL_InitNetLib("StoreNode", "1.0", std::atoi(argv[4]), argv[5])) return 1;
    for (int i = 0; i < 500 && !DNL_IsListening(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!DNL_IsListening()) return 1;
    std::printf("listening\n");
    std::fflush(stdout);
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    DNL_CloseListener();
    return 0;
}
