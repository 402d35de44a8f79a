/*
 * Turns the drive and directory answers into one path string, in steps that share no state.
 * choose_drive yields an existing root or a message, directory_answer_problem vets the directory
 * text, and join_target appends that text to the root. join_target checks nothing itself, so the
 * vetting has to come first if the result is to stay below the root. Only the root is looked up on
 * disk.
 */
#include "setup/target_path.hpp"

#include <sys/stat.h>

#include <cctype>

namespace tb {

namespace {

bool is_directory(const std::string& path) {
    struct stat st{};
    // stat follows symbolic links, so a link to a directory counts. A failed lookup reads as "not
    // a directory".
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string slashes(std::string text) {
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    return text;
}

}  // namespace

DriveChoice choose_drive(const std::string& drive_answer, const EnvLookup& env) {
    DriveChoice choice;
    const unsigned char first = drive_answer.empty() ? 0 : static_cast<unsigned char>(drive_answer[0]);
    // An empty answer arrives here as 0 and is refused. The unsigned value keeps isalpha within
    // its valid range, and the 0x7F limit shuts out letters that a locale might add.
    if (!std::isalpha(first) || first > 0x7F) {
        choice.problem = "\nThe drive must be given as a letter from A to Z.\n";
        return choice;
    }
    const char letter = static_cast<char>(std::toupper(first));
    const std::string setting = std::string("TB_DRIVE_") + letter;
    const char* value = env(setting.c_str());
    std::string root;
    // An empty setting counts as unset and falls back to HOME. A non-empty one that names no
    // directory is refused below, without trying HOME.
    if (value && *value) {
        root = value;
    } else {
        const char* home = env("HOME");
        if (home && *home) root = home;
    }
    if (root.empty()) {
        choice.problem = "\nDrive " + std::string(1, letter) + " is not available: set " + setting +
                         " (or HOME) to its directory.\n";
        return choice;
    }
    if (!is_directory(root)) {
        choice.problem = "\nDrive " + std::string(1, letter) + " is not available: " + root +
                         " is not a directory.\n";
        return choice;
    }
    choice.root = root;
    return choice;
}

std::string directory_answer_problem(const std::string& directory_answer) {
    for (char c : directory_answer) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            return "\nThe directory name holds characters that cannot be used.\n";
        }
    }
    if (directory_answer.size() >= 2 && directory_answer[1] == ':' &&
        std::isalpha(static_cast<unsigned char>(directory_answer[0]))) {
        return "\nPlease give the directory name without the drive letter.\n";
    }
    // The directory stays below the drive's directory, as it stays on the drive.
    const std::string path = slashes(directory_answer);
    std::size_t start = 0;
    // Whole components are compared: "a/../b" is refused, "a/..b" passes.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) {
            return "\nThe directory name must not contain \"..\".\n";
        }
        start = end + 1;
    }
    return {};
}

std::string join_target(const std::string& root, const std::string& directory_answer) {
    std::string target = root;
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    const std::string path = slashes(directory_answer);
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Empty components are skipped, so root "/home/u/" with "\tb\\plots\" gives
        // "/home/u/tb/plots".
        if (end > start) {
            if (target.empty() || target.back() != '/') target.push_back('/');
            target.append(path, start, end - start);
        }
        start = end + 1;
    }
    return target;
}

}  // namespace tb
