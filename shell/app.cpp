#include "shell/app.h"

#include "shell/mainwindow.h"

TAlmanacApp::TAlmanacApp(const char* name, HINSTANCE instance, HINSTANCE prevInstance,
                         const char* cmdLine, int cmdShow, const almanac::Clock& clock)
    : TApplication(name, instance, prevInstance, cmdLine, cmdShow), clock_(clock) {}

void TAlmanacApp::InitMainWindow() {
    MainWindow = new TAlmanacWindow(nullptr, Name.c_str(), clock_);
}
