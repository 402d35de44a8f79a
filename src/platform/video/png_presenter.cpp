#include "platform/video/png_presenter.hpp"

#include <cstdio>
#include <system_error>

#include "common/exit_request.hpp"
#include "platform/video/png_file.hpp"

namespace tb::video {

PngPresenter::PngPresenter(std::filesystem::path dir, KeySource* keys,
                           std::function<void(const std::string&)> report)
    : dir_(std::move(dir)), keys_(keys), report_(std::move(report)) {}

std::filesystem::path PngPresenter::next_path() const {
    char name[32];
    std::snprintf(name, sizeof name, "screen-%03d.png", written_ + 1);
    return dir_.empty() ? std::filesystem::path(name) : dir_ / name;
}

Key PngPresenter::wait_key() {
    if (shown_) {
        const std::filesystem::path path = next_path();
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(dir_, ec);
            if (ec)
                throw Error("cannot make the directory " + dir_.string() + ": " + ec.message());
        }
        write_png(*shown_, path);
        ++written_;
        const std::string line = "Screen saved: " + path.string() + "\n";
        if (report_) {
            report_(line);
        } else {
            std::fputs(line.c_str(), stdout);
            std::fflush(stdout);
        }
    }
    return keys_ ? keys_->wait_key() : kEnterKey;
}

std::optional<Key> PngPresenter::poll_key() {
    return keys_ ? keys_->poll_key() : std::nullopt;
}

void PngPresenter::discard_typeahead() {
    if (keys_)
        keys_->discard_typeahead();
}

}  // namespace tb::video
