#pragma once

#include <string>
#include <string_view>

namespace grablet::texts {

// The program's own captions, UTF-8, shared by every shell. The English ones are those the
// platform's own dialogs would show.
inline constexpr char kTitle[] = "Grablet 1.0";
inline constexpr char kSettings[] = "Настройки";
inline constexpr char kFolderLabel[] = "Размещение скриншотов:";
inline constexpr char kSelect[] = "Выбрать";
inline constexpr char kStart[] = "Запустить";
inline constexpr char kStop[] = "Остановить";
inline constexpr char kAuthor[] = "Автор программы: QXR427";
inline constexpr char kExit[] = "Выйти";
// Shown beside "Выйти" only; no key binding goes with it.
inline constexpr char kExitShortcut[] = "Alt+F4";
inline constexpr char kSelectDirectory[] = "Select Directory";
inline constexpr char kListCaption[] = "Список скриншотов";
inline constexpr char kSaveImages[] = "Сохранить скриншоты";
inline constexpr char kOk[] = "&OK";
inline constexpr char kCancel[] = "Cancel";

// The desktop notifications of a Wayland session, where no window is there to say it.
inline constexpr char kNotificationTitle[] = "Grablet";
inline constexpr char kSecondInstance[] =
    "Another Grablet is running in this session: Print Screen and grablet --capture go to it "
    "until it ends.";
// `reason`: the desktop's own words for why (on GNOME: Print is taken in the keyboard
// settings), so the user knows what to change.
[[nodiscard]] inline std::string PrintNotBound(std::string_view reason) {
    return "Print Screen could not be bound on this desktop (" + std::string(reason) +
           "). Bind a key to: grablet --capture";
}

// The capture switch's caption: the action its next use performs.
[[nodiscard]] constexpr const char* SwitchCaption(bool on) { return on ? kStop : kStart; }

}  // namespace grablet::texts
