// The message pumps that long operations on the user interface thread turn, and the quit request.
#pragma once

class CWnd;

class CMessagePump
{
  public:
    // Delivers what is waiting once. While a busy window is up, input reaches
    // only its cancel control and its Esc key; paint, timers and posted
    // messages always pass.
    static void Pump();
    // Delivers what is waiting once, unfiltered; true while a quit request waits.
    // The request stays until something takes it.
    static bool PumpUntilQuit();

    static void PostQuit(int exitCode);
    static bool QuitPending();
    // Takes the quit request away, returning its exit code.
    static int TakeQuit();

    // cancelId 0: the window takes no input at all while it is up.
    static void RegisterBusyWindow(CWnd* window, int cancelId);
    static void UnregisterBusyWindow(CWnd* window);
};

void PostQuitMessage(int exitCode);
