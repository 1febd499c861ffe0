#include "shell/win32/FolderChooser.h"

#include <objbase.h>
#include <shlobj.h>

#include "core/Texts.h"
#include "platform/win32/WideText.h"

namespace grablet {

namespace {

constexpr UINT kPathCharacters = MAX_PATH;

}  // namespace

bool FolderChooser::execute(HWND owner) {
    std::wstring initial = path_;
    if (!initial.empty()) {
        if (initial.back() == L'\\') initial.pop_back();
        // A drive such as C: is only a folder as its root C:\.
        if (!initial.empty() && initial.back() == L':') initial += L'\\';
    }
    auto* buffer = static_cast<wchar_t*>(CoTaskMemAlloc(kPathCharacters * sizeof(wchar_t)));
    if (buffer == nullptr) return false;
    buffer[0] = L'\0';
    const std::wstring instruction = Widen(texts::kSelectDirectory);

    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;
    info.pszDisplayName = buffer;
    info.lpszTitle = instruction.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = &FolderChooser::Callback;
    info.lParam = reinterpret_cast<LPARAM>(initial.c_str());

    bool confirmed = false;
    if (PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info)) {
        if (SHGetPathFromIDListW(list, buffer)) {
            path_ = buffer;
            confirmed = true;
        }
        CoTaskMemFree(list);
    }
    CoTaskMemFree(buffer);
    return confirmed;
}

int CALLBACK FolderChooser::Callback(HWND dialog, UINT message, LPARAM, LPARAM data) {
    const auto* initial = reinterpret_cast<const wchar_t*>(data);
    if (message == BFFM_INITIALIZED && initial != nullptr && initial[0] != L'\0')
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

}  // namespace grablet
