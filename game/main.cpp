// The program entry: the arguments joined into one command line for the start.
#include <string>
#include "game/Startup.h"
#include "platform/sys/TerminationSignal.h"

int main(int argc, char** argv) {
    // SIGINT, SIGTERM and SIGHUP end the program from its main loop, asking nothing.
    sys::catchTerminationSignals();
    std::string commandLine;
    for (int i = 1; i < argc; i++) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(nullptr, nullptr, commandLine.c_str(), 1);
}
