// Presses a key on the desktop, then starts a program and waits for it; used by
// run_intro_keys_wine.sh.
//
// Usage: press_then_start.exe escape|up|down PROGRAM [ARGUMENTS...]
// The key goes down and up through SendInput while nothing queries it, as a press in a console
// before starting the intro would: the desktop remembers it ("pressed since the last query")
// until some program asks. Then PROGRAM starts on the same desktop with the arguments as given.
// Exit: PROGRAM's exit code; 2 for a usage error; 3 when the key or the start fails.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

WORD virtual_key(const wchar_t* name) {
    if (std::wcscmp(name, L"escape") == 0) return VK_ESCAPE;
    if (std::wcscmp(name, L"up") == 0) return VK_UP;
    if (std::wcscmp(name, L"down") == 0) return VK_DOWN;
    return 0;
}

// One argument quoted as CommandLineToArgvW splits it again.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count < 3 || virtual_key(arguments[1]) == 0) {
        std::fputs("usage: press_then_start.exe escape|up|down PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    INPUT press[2] = {};
    for (INPUT& input : press) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = virtual_key(arguments[1]);
    }
    press[1].ki.dwFlags = KEYEVENTF_KEYUP;
    if (SendInput(2, press, sizeof(INPUT)) != 2) {
        std::fprintf(stderr, "press_then_start: SendInput failed (%lu)\n", GetLastError());
        return 3;
    }
    std::wstring command_line;
    for (int i = 2; i < count; ++i) {
        if (!command_line.empty()) command_line.push_back(L' ');
        command_line += quoted(arguments[i]);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "press_then_start: cannot start the program (%lu)\n", GetLastError());
        return 3;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 3;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    LocalFree(arguments);
    return static_cast<int>(code);
}
