// The program body: start-up of the units, the main window and the message loop until the window closes.
#pragma once

#include <functional>

class TAvezuroApplication;
class TfrmMIBBrowserMainUI;

// Called once the main window is on screen; the end-to-end test drives the program from here.
using TWindowShownHook = std::function<void(TfrmMIBBrowserMainUI&)>;

// Runs the program on app; the exit code (1 when the database could not be opened and the user gave up).
int RunAvezuro(TAvezuroApplication& app, const TWindowShownHook& onShown = {});
