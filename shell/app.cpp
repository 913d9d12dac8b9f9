#include "shell/app.h"

#include <utility>

#include "shell/mainwindow.h"

TAlmanacApp::TAlmanacApp(const char* name, HINSTANCE instance, HINSTANCE prevInstance,
                         const char* cmdLine, int cmdShow, const almanac::Clock& clock,
                         std::string dayFolder)
    : TApplication(name, instance, prevInstance, cmdLine, cmdShow),
      clock_(clock),
      dayFolder_(std::move(dayFolder)) {}

void TAlmanacApp::InitMainWindow() {
    MainWindow = new TAlmanacWindow(nullptr, Name.c_str(), clock_, dayFolder_);
}
