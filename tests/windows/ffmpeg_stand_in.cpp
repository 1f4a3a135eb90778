// A stand-in for ffmpeg.exe under Wine: keeps the raw frames it is sent, so that
// tessora-render.exe's video path runs without an encoder; used by run_windows_tests.sh.
//
// Reads standard input to its end and writes it unchanged to the file its last argument names
// (ffmpeg's "file:NAME" output; the name is taken from the wide command line, so any script
// works). The renderer's other arguments are not read. So the "video" is the frames as
// tessora-render sent them, 640 x 480 x 4 bytes each, which the test compares with the Linux
// renderer's raw frames. Exit 0 when everything was copied, 1 otherwise.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fcntl.h>
#include <io.h>

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count < 2) return 1;
    const wchar_t* output = arguments[count - 1];
    if (std::wcsncmp(output, L"file:", 5) == 0) output += 5;
    _setmode(_fileno(stdin), _O_BINARY);
    std::FILE* out = _wfopen(output, L"wb");
    if (out == nullptr) return 1;
    static char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, stdin);
        if (got == 0) break;
        ok = ok && std::fwrite(buffer, 1, got, out) == got;
    }
    ok = std::fclose(out) == 0 && ok;
    const wchar_t* sound = nullptr;
    int inputs = 0;
    for (int i = 1; i + 1 < count; ++i) {
        if (std::wcscmp(arguments[i], L"-i") == 0 && ++inputs == 2) sound = arguments[i + 1];
    }
    if (sound != nullptr) {
        if (std::wcsncmp(sound, L"file:", 5) == 0) sound += 5;
        std::FILE* in = _wfopen(sound, L"rb");
        const wchar_t* kept = _wgetenv(L"TESSORA_STAND_IN_SOUND");
        std::FILE* copy = kept != nullptr ? _wfopen(kept, L"wb") : nullptr;
        ok = ok && in != nullptr;
        std::size_t got = 0;
        while (in != nullptr && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
            if (copy != nullptr) ok = ok && std::fwrite(buffer, 1, got, copy) == got;
        }
        if (in != nullptr) std::fclose(in);
        if (copy != nullptr) ok = std::fclose(copy) == 0 && ok;
    }
    LocalFree(arguments);
    return ok ? 0 : 1;
}
