#include "platform/wayland/SwaySession.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <thread>

#include "support/ChildProcess.h"

namespace grablet::test {

namespace {

constexpr uid_t kSessionUser = 65534;  // sway refuses root; nobody will do
constexpr auto kStartTime = std::chrono::seconds(20);

std::array<std::uint8_t, 3> Rgb(const std::string& hex) {
    const unsigned long v = std::stoul(hex, nullptr, 16);
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGCONT);  // a test may have stopped it
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// execvpe()'s null-terminated array, pointing into `strings`.
std::vector<char*> Pointers(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (const auto& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

RgbImage ParsePpm(const std::string& data) {
    static const std::regex header(R"(^P6\s+(\d+)\s+(\d+)\s+255\s)");
    std::smatch m;
    if (!std::regex_search(data, m, header)) throw std::runtime_error("grim gave no PPM");
    RgbImage image;
    image.width = std::stoi(m[1]);
    image.height = std::stoi(m[2]);
    const std::size_t size =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3;
    const auto start = static_cast<std::size_t>(m.length(0));
    if (data.size() < start + size) throw std::runtime_error("grim's PPM is short");
    image.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(start),
                     data.begin() + static_cast<std::ptrdiff_t>(start + size));
    return image;
}

}  // namespace

double ShareOf(const RgbImage& image, const std::string& rgb) {
    const auto want = Rgb(rgb);
    const std::size_t pixels = image.rgb.size() / 3;
    std::size_t same = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = image.rgb.data() + 3 * i;
        if (p[0] == want[0] && p[1] == want[1] && p[2] == want[2]) ++same;
    }
    return pixels == 0 ? 0.0 : static_cast<double>(same) / static_cast<double>(pixels);
}

SwaySession::SwaySession(int width, int height) {
    namespace fs = std::filesystem;
    runtime_ = (dir_.path() / "run").string();
    const fs::path home = dir_.path() / "home";
    fs::create_directories(home / ".config" / "sway");
    fs::create_directory(runtime_);
    ::chmod(runtime_.c_str(), 0700);
    const bool root = ::geteuid() == 0;
    if (root) {
        for (const auto& p :
             {dir_.path(), fs::path(runtime_), home, home / ".config", home / ".config" / "sway"}) {
            if (::chown(p.c_str(), kSessionUser, kSessionUser) != 0) {
                throw std::runtime_error("chown " + p.string() + " failed");
            }
        }
    }
    const std::string config = (home / ".config" / "sway" / "config").string();
    {
        std::ofstream out(config);
        out << "output HEADLESS-1 mode " << width << "x" << height << " position 0 0\n"
            << "xwayland disable\n"
            << "default_border none\n"
            << "focus_follows_mouse no\n"
            << "for_window [app_id=\".*\"] fullscreen enable\n";
    }
    sway_ = spawn({"sway", "-c", config}, true);

    const auto deadline = std::chrono::steady_clock::now() + kStartTime;
    while (display_.empty() || ipc_.empty()) {
        int status = 0;
        if (::waitpid(sway_, &status, WNOHANG) == sway_) {
            sway_ = -1;
            throw std::runtime_error("sway ended at start; its log: " + runtime_ + "/../sway.log");
        }
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("sway did not make its sockets");
        }
        for (const auto& e : fs::directory_iterator(runtime_)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("wayland-", 0) == 0 && e.path().extension() != ".lock") {
                display_ = e.path().string();
            }
            if (name.rfind("sway-ipc.", 0) == 0) ipc_ = e.path().string();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    while (true) {
        int status = 0;
        (void)run({"swaymsg", "-s", ipc_, "-t", "get_version"}, &status);
        if (status == 0) break;
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("sway's IPC does not answer");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

SwaySession::~SwaySession() {
    for (auto it = clients_.rbegin(); it != clients_.rend(); ++it) Stop(*it);
    Stop(sway_);
}

std::vector<std::string> SwaySession::environment() const {
    const char* path = std::getenv("PATH");  // NOLINT(concurrency-mt-unsafe)
    return {"PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"),
            "LANG=C.UTF-8",
            "HOME=" + (dir_.path() / "home").string(),
            "XDG_RUNTIME_DIR=" + runtime_,
            "WAYLAND_DISPLAY=" + display_,
            "WLR_BACKENDS=headless",
            "WLR_RENDERER=pixman",
            "WLR_LIBINPUT_NO_DEVICES=1"};
}

pid_t SwaySession::spawn(const std::vector<std::string>& argv, bool asSessionUser) {
    const std::vector<std::string> env = environment();
    const std::vector<char*> args = Pointers(argv);
    const std::vector<char*> envp = Pointers(env);
    const std::string log = (dir_.path() / (argv[0] + ".log")).string();
    const bool drop = asSessionUser && ::geteuid() == 0;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(kSessionUser) != 0 ||
                     ::setuid(kSessionUser) != 0)) {
            ::_exit(126);
        }
        // After the change of user, which clears it: nothing outlives a crashed test.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(125);
        ::execvpe(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

std::string SwaySession::run(const std::vector<std::string>& argv, int* status) const {
    const std::vector<std::string> env = environment();
    const std::vector<char*> args = Pointers(argv);
    const std::vector<char*> envp = Pointers(env);
    int rc = 0;
    std::string out = ReadFromChild(
        [&args, &envp](int pipe) {
            ::dup2(pipe, 1);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::execvpe(args[0], args.data(), envp.data());
            ::_exit(127);
        },
        rc);
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128;
    return out;
}

std::string SwaySession::swaymsg(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"swaymsg", "-s", ipc_};
    argv.insert(argv.end(), args.begin(), args.end());
    int status = 0;
    std::string out = run(argv, &status);
    if (status != 0) throw std::runtime_error("swaymsg failed: " + out);
    return out;
}

void SwaySession::terminal(const std::string& appId, const std::string& rgb, const std::string& fg,
                           const std::string& text) {
    clients_.push_back(spawn({"foot", "--app-id=" + appId, "-o", "colors.background=" + rgb, "-o",
                              "colors.foreground=" + (fg.empty() ? rgb : fg), "sh", "-c",
                              "printf '\\033[?25l%s' \"$0\"; exec sleep 600", text},
                             false));
}

RgbImage SwaySession::grim(const std::string& output) const {
    int status = 0;
    const std::string ppm = run({"grim", "-o", output, "-t", "ppm", "-"}, &status);
    if (status != 0) throw std::runtime_error("grim -o " + output + " failed");
    return ParsePpm(ppm);
}

void SwaySession::waitForColour(const std::string& output, const std::string& rgb, double least,
                                double most) const {
    const auto deadline = std::chrono::steady_clock::now() + kStartTime;
    double share = 0;
    while (true) {
        share = ShareOf(grim(output), rgb);
        if (share >= least && share <= most) return;
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error(output + " never showed " + rgb + " (last: " + std::to_string(share) +
                             " of the pixels)");
}

}  // namespace grablet::test
