// The end-to-end test's reader of what a window of Grablet's says, which Wine draws into
// pixels only: finds the top-level window of class CLASS (with the title TITLE, when given;
// "#32770" is the dialog class) and writes the texts of its child windows (a message box's
// message, a button's caption) to standard output as UTF-8, each followed by a line break.
// The texts are asked for by WM_GETTEXT, which the window's own thread answers.
// Exit code: 0 when written, 1 without such a window, 2 when it did not answer in 10 seconds.
#include <windows.h>

#include <string>
#include <vector>

namespace {

struct Reading {
    std::wstring texts;
    bool answered = true;
};

BOOL CALLBACK ReadChild(HWND child, LPARAM context) {
    auto& reading = *reinterpret_cast<Reading*>(context);
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(child, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &length)) {
        reading.answered = false;
        return FALSE;
    }
    std::vector<wchar_t> text(length + 1);
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(child, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_NORMAL, 10000, &copied)) {
        reading.answered = false;
        return FALSE;
    }
    reading.texts.append(text.data(), copied);
    reading.texts += L'\n';
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 1;
    const wchar_t* className = argv[1];
    // "#32770": the integer atom of the class, as FindWindow takes it.
    if (className[0] == L'#') className = MAKEINTATOM(_wtoi(className + 1));
    HWND window = FindWindowW(className, argc > 2 ? argv[2] : nullptr);
    if (window == nullptr) return 1;
    Reading reading;
    EnumChildWindows(window, ReadChild, reinterpret_cast<LPARAM>(&reading));
    if (!reading.answered) return 2;
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, reading.texts.data(),
                            static_cast<int>(reading.texts.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, reading.texts.data(), static_cast<int>(reading.texts.size()),
                        utf8.data(), bytes, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()),
              &written, nullptr);
    return 0;
}
