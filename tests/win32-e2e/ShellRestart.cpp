// What a restart of the Windows shell does to the program's tray icon, in two steps the
// end-to-end test runs under Wine:
//   shell_restart remove     the shell forgets the icon (as a crashed Explorer's successor
//                            knows none of the old one's icons)
//   shell_restart broadcast  the new shell's "TaskbarCreated" to every top-level window
// Exit status 0 when the step was carried out.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    if (std::wcscmp(argv[1], L"remove") == 0) {
        // The icon is the program's tray window's, number 1.
        HWND window = FindWindowW(L"GrabletTrayIconWindow", nullptr);
        if (window == nullptr) return 1;
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof(data);
        data.hWnd = window;
        data.uID = 1;
        return Shell_NotifyIconW(NIM_DELETE, &data) ? 0 : 1;
    }
    if (std::wcscmp(argv[1], L"broadcast") == 0) {
        const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
        return message != 0 && PostMessageW(HWND_BROADCAST, message, 0, 0) ? 0 : 1;
    }
    return 2;
}
