// A Windows helper of the Wine checks: starts the engine on this process's console, waits until
// it answers, sends Ctrl-C to every process on the console, then asks the engine for a move and
// ends it. (Wine 8 sends no Ctrl-Break event, so that one is not tried.)
//
//   ctrl_c_session.exe ENGINE OUTPUT
//
// The engine's standard output goes to the file OUTPUT; the exit status is the engine's
// (0xC000013A when the event ended it), or 100 and up when the helper itself failed.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Keeps the helper alive through the Ctrl-C it sends. A handler, unlike ignoring Ctrl-C with
// SetConsoleCtrlHandler(nullptr, TRUE), is not passed on to the engine.
BOOL WINAPI survive(DWORD event) {
    return event == CTRL_C_EVENT ? TRUE : FALSE;
}

// Writes all of `text` to the pipe.
bool send(HANDLE pipe, const std::string& text) {
    DWORD written = 0;
    return WriteFile(pipe, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

// Reads from the pipe into `out` until it holds `until`, or to the end when `until` is empty.
void receive(HANDLE pipe, std::string& out, const std::string& until) {
    char buffer[4096];
    DWORD read = 0;
    while ((until.empty() || out.find(until) == std::string::npos) &&
           ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        out.append(buffer, read);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ctrl_c_session ENGINE OUTPUT\n");
        return 100;
    }
    SetConsoleCtrlHandler(survive, TRUE);
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE inRead = nullptr;
    HANDLE inWrite = nullptr;
    HANDLE outRead = nullptr;
    HANDLE outWrite = nullptr;
    if (!CreatePipe(&inRead, &inWrite, &inherited, 0) ||
        !CreatePipe(&outRead, &outWrite, &inherited, 0)) {
        return 101;
    }
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION engine{};
    std::string command = std::string("\"") + argv[1] + "\"";
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &engine)) {
        return 102;
    }
    CloseHandle(inRead);
    CloseHandle(outWrite);
    std::string output;
    // Once the engine has printed a board it is past its start-up.
    send(inWrite, "new\nprint\n");
    receive(outRead, output, "RNBQKBNR\n\r\n");
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        TerminateProcess(engine.hProcess, 1);
        return 103;
    }
    Sleep(300);
    send(inWrite, "go\nquit\n");
    CloseHandle(inWrite);
    receive(outRead, output, "");
    WaitForSingleObject(engine.hProcess, 60000);
    DWORD status = 104;
    GetExitCodeProcess(engine.hProcess, &status);
    std::FILE* file = std::fopen(argv[2], "wb");
    if (file == nullptr) {
        return 105;
    }
    std::fwrite(output.data(), 1, output.size(), file);
    std::fclose(file);
    return static_cast<int>(status);
}
