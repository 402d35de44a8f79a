// A terminal for tests, without a real one: a pseudo-terminal whose far side
// the test holds. It plays a kind of terminal: answers the primary device
// attributes (DA1), the kitty graphics query, the question for the largest
// sixel picture (XTSMGRAPHICS) and those for the size of the window and of a
// cell in pixels (CSI 14 t, CSI 16 t) as that terminal would, or stays
// silent, or answers late; it
// keeps what the program writes, picks the pictures out of it (sixel strings
// and whole kitty transmissions, the latter as PNG bytes) and types keys.
// Playing tmux, it takes tmux's passthrough apart and answers what is
// wrapped as the terminal outside; what is not wrapped tmux answers itself
// (DA1 without graphics, no size). A passthrough that does not hold whole
// sequences is counted: tmux writes between two, which would cut a picture.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tb::test {

class FakeTerminal {
public:
    enum class Plays { sixel, kitty, plain, silent, late };

    struct Options {
        Plays plays = Plays::sixel;
        int cols = 80, rows = 25;
        int xpixel = 0, ypixel = 0;          // what TIOCGWINSZ gives
        int answer_w = 0, answer_h = 0;      // the window in the CSI 14 t and 16 t answers; 0: none
        int sixel_max_w = 0, sixel_max_h = 0;  // the XTSMGRAPHICS answer of a sixel terminal; 0: none
        bool tmux = false;
        std::chrono::milliseconds late_by{700};
    };

    struct Picture {
        bool kitty = false;
        std::string bytes;  // the sixel string, or the PNG sent by kitty
    };

    explicit FakeTerminal(Options options) : options_(options) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw std::runtime_error("pty");
        slave_name_ = ::ptsname(master_);
        slave_ = ::open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
        if (slave_ < 0) throw std::runtime_error("pty slave");
        resize(options.cols, options.rows, options.xpixel, options.ypixel);
    }
    ~FakeTerminal() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(slave_);
        ::close(master_);
    }
    FakeTerminal(const FakeTerminal&) = delete;
    FakeTerminal& operator=(const FakeTerminal&) = delete;

    // The program's side, for a test that runs the asking code itself.
    int slave() const { return slave_; }

    // Runs ARGV on the terminal (standard input and output; standard error
    // into ERR_PATH), in a session of its own, with ENV ("NAME=VALUE") as its
    // whole environment.
    void start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& err_path) {
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) {
            ::setsid();
            const int tty = ::open(slave_name_.c_str(), O_RDWR);  // becomes the controlling terminal
            const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (tty < 0 || err < 0) ::_exit(127);
            ::dup2(tty, 0);
            ::dup2(tty, 1);
            ::dup2(err, 2);
            std::vector<char*> args, envp;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
            envp.push_back(nullptr);
            ::execve(args[0], args.data(), envp.data());
            ::_exit(127);
        }
    }
    pid_t pid() const { return pid_; }

    // Reads and answers for up to TIMEOUT, until DONE holds.
    bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            pump(20);
        }
    }
    bool wait_for_pictures(std::size_t n) { return wait_for([&] { return pictures_.size() >= n; }); }
    // Reads and answers for the whole of TIME.
    void pump_for(std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) pump(10);
    }

    void type(std::string_view keys) { write_all(keys); }

    // The window made COLS x ROWS cells of XPIXEL x YPIXEL pixels.
    void resize(int cols, int rows, int xpixel, int ypixel) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_xpixel = static_cast<unsigned short>(xpixel);
        ws.ws_ypixel = static_cast<unsigned short>(ypixel);
        ::ioctl(master_, TIOCSWINSZ, &ws);
    }

    // The program's exit status as waitpid gives it; -1 when it has not
    // ended within TIMEOUT. Reads on meanwhile, so it never blocks on output.
    int wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        int status = -1;
        const bool ended = wait_for(
            [&] {
                if (pid_ <= 0) return true;
                if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                    pid_ = -1;
                    return true;
                }
                return false;
            },
            timeout);
        pump(50);  // what was still on its way
        return ended ? status : -1;
    }

    const std::string& output() const { return output_; }
    const std::vector<Picture>& pictures() const { return pictures_; }
    int questions() const { return questions_; }  // DA1 questions that reached the terminal outside

    termios modes() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return t;
    }

private:
    struct Stream {
        std::string buf;
        std::size_t at = 0;
    };

    void pump(int ms) {
        send_due();
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0 || !(p.revents & POLLIN)) return;
        char buf[65536];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) return;
        output_.append(buf, static_cast<std::size_t>(n));
        Stream& s = options_.tmux ? direct_ : outer_;
        s.buf.append(buf, static_cast<std::size_t>(n));
        scan(s, !options_.tmux);
    }

    void write_all(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(master_, bytes.data(), bytes.size());
            if (n <= 0) return;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    void answer(std::string bytes) {
        if (options_.plays == Plays::late)
            due_.push_back({std::chrono::steady_clock::now() + options_.late_by, std::move(bytes)});
        else
            write_all(bytes);
    }
    void send_due() {
        const auto now = std::chrono::steady_clock::now();
        for (auto it = due_.begin(); it != due_.end();) {
            if (it->first <= now) {
                write_all(it->second);
                it = due_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Goes through the sequences of S from where it stopped; a sequence not
    // yet whole waits for more. OUTER: the terminal outside sees S.
    void scan(Stream& s, bool outer) {
        const std::string& b = s.buf;
        while (s.at < b.size()) {
            if (b[s.at] != '\x1b') {
                ++s.at;
                continue;
            }
            if (s.at + 1 >= b.size()) return;
            const char intro = b[s.at + 1];
            if (intro == '[') {
                std::size_t j = s.at + 2;
                while (j < b.size() && (b[j] < 0x40 || b[j] > 0x7E)) ++j;
                if (j >= b.size()) return;
                csi(b.substr(s.at + 2, j - s.at - 2), b[j], outer);
                s.at = j + 1;
            } else if (intro == 'P' && !outer && b.size() < s.at + 7) {
                return;  // tmux's passthrough or not: to be seen
            } else if (intro == 'P' && !outer && b.compare(s.at + 2, 5, "tmux;") == 0) {
                std::string inner;
                std::size_t j = s.at + 7;
                bool whole = false;
                while (j + 1 < b.size()) {
                    if (b[j] == '\x1b' && b[j + 1] == '\x1b') {
                        inner += '\x1b';
                        j += 2;
                    } else if (b[j] == '\x1b' && b[j + 1] == '\\') {
                        whole = true;
                        break;
                    } else {
                        inner += b[j++];
                    }
                }
                if (!whole) return;
                s.at = j + 2;
                if (!whole_sequences(inner)) ++cut_passthroughs_;
                outer_.buf += inner;
                scan(outer_, true);
            } else if (intro == 'P' || intro == '_') {
                const std::size_t end = b.find("\x1b\\", s.at + 2);
                if (end == std::string::npos) return;
                if (outer) string_sequence(intro, b.substr(s.at, end + 2 - s.at));
                s.at = end + 2;
            } else {
                s.at += 2;
            }
        }
    }

    // True when B ends no sequence short: each CSI has its final byte and
    // each string sequence its ST.
    static bool whole_sequences(const std::string& b) {
        for (std::size_t at = 0; at < b.size();) {
            if (b[at] != '\x1b') {
                ++at;
                continue;
            }
            if (at + 1 >= b.size()) return false;
            std::size_t end;
            if (b[at + 1] == '[') {
                end = at + 2;
                while (end < b.size() && (b[end] < 0x40 || b[end] > 0x7E)) ++end;
                if (end >= b.size()) return false;
                ++end;
            } else if (b[at + 1] == 'P' || b[at + 1] == '_') {
                end = b.find("\x1b\\", at + 2);
                if (end == std::string::npos) return false;
                end += 2;
            } else {
                end = at + 2;
            }
            at = end;
        }
        return true;
    }

    void csi(const std::string& params, char final, bool outer) {
        if (final == 'c' && params.empty()) {
            if (!outer) {
                write_all("\x1b[?1;2c");  // tmux itself
                return;
            }
            ++questions_;
            switch (options_.plays) {
                case Plays::sixel: answer("\x1b[?62;4;6;22c"); break;
                case Plays::kitty:
                case Plays::plain: answer("\x1b[?62;22c"); break;
                case Plays::late: answer("\x1b[?62;4;22c"); break;
                case Plays::silent: break;
            }
        } else if (final == 'S' && params == "?2;1;0" && outer) {
            if (options_.plays == Plays::sixel && options_.sixel_max_w > 0)
                answer("\x1b[?2;0;" + std::to_string(options_.sixel_max_w) + ";" +
                       std::to_string(options_.sixel_max_h) + "S");
        } else if (final == 't' && options_.answer_w > 0 && options_.plays != Plays::silent && outer) {
            if (params == "14")
                answer("\x1b[4;" + std::to_string(options_.answer_h) + ";" + std::to_string(options_.answer_w) + "t");
            else if (params == "16")
                answer("\x1b[6;" + std::to_string(options_.answer_h / options_.rows) + ";" +
                       std::to_string(options_.answer_w / options_.cols) + "t");
        }
    }

    // A DCS (sixel) or APC (kitty graphics) string, ESC and ST included.
    void string_sequence(char intro, const std::string& seq) {
        if (intro == 'P') {
            pictures_.push_back({false, seq});
            return;
        }
        const std::string body = seq.substr(2, seq.size() - 4);  // G...
        const std::size_t semi = body.find(';');
        const std::string control = body.substr(0, semi);
        const std::string payload = semi == std::string::npos ? "" : body.substr(semi + 1);
        if (control.find("a=q") != std::string::npos) {
            if (options_.plays == Plays::kitty || options_.plays == Plays::late) {
                const std::size_t id = control.find("i=");
                const std::string i = control.substr(id + 2, control.find(',', id) - id - 2);
                answer("\x1b_Gi=" + i + ";OK\x1b\\");
            }
            return;
        }
        if (control.find("a=d") != std::string::npos) return;
        kitty_data_ += payload;
        if (control.find("m=1") == std::string::npos) {
            pictures_.push_back({true, from_base64(kitty_data_)});
            kitty_data_.clear();
        }
        if (payload.size() > 4096) oversized_chunks_ = true;
    }

public:
    bool oversized_chunks() const { return oversized_chunks_; }
    int cut_passthroughs() const { return cut_passthroughs_; }

    static std::string from_base64(std::string_view text) {
        auto value = [](char c) -> int {
            if (c >= 'A' && c <= 'Z') return c - 'A';
            if (c >= 'a' && c <= 'z') return c - 'a' + 26;
            if (c >= '0' && c <= '9') return c - '0' + 52;
            if (c == '+') return 62;
            if (c == '/') return 63;
            return -1;
        };
        std::string out;
        unsigned acc = 0;
        int bits = 0;
        for (const char c : text) {
            const int v = value(c);
            if (v < 0) continue;  // '=' padding
            acc = acc << 6 | static_cast<unsigned>(v);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                out += static_cast<char>(acc >> bits & 0xFF);
            }
        }
        return out;
    }

private:
    Options options_;
    int master_ = -1;
    int slave_ = -1;
    std::string slave_name_;
    pid_t pid_ = -1;
    std::string output_;
    Stream direct_;  // playing tmux: what the program wrote
    Stream outer_;   // what the terminal outside sees
    std::vector<Picture> pictures_;
    std::string kitty_data_;
    bool oversized_chunks_ = false;
    int cut_passthroughs_ = 0;
    int questions_ = 0;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> due_;
};

}  // namespace tb::test
