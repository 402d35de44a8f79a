/*
 * Runs the installation as a dialogue: it settles the target directory, creates it if the user
 * agrees, asks for the variants and copies the planned files. run_setup builds the SetupState that
 * the helpers share and turns an ExitRequest thrown on the way into a return status. The order in
 * dialogue matters, since the plan depends on the answers and the copies need the directory. A
 * failed copy is reported and counted while the rest goes on, and the count decides at the end
 * between the instructions and an incomplete status.
 */
#include "setup/installer.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/exit_request.hpp"
#include "common/path_search.hpp"
#include "setup/answer_reader.hpp"
#include "setup/file_copy.hpp"

namespace tb {

namespace {

// Status when the installation could not be finished (no answers left, files
// that could not be installed, a directory that could not be made).
constexpr int kIncomplete = 1;

// run_setup fills this by position, so a change in the order of the fields must be made there too.
struct SetupState {
    SetupIo& io;
    AnswerReader answers;
    std::string source;  // ends in '/'
    std::string data_source;  // empty, or ends in '/'
    std::string target;
    InstallChoices choices;
    // Failed copies and missing required files; a missing optional file is not counted.
    int failed_files = 0;
};

void say(SetupState& s, const char* text) { std::fputs(text, s.io.out); }

// FORMAT must hold exactly one conversion, a %s for VALUE.
void say_with(SetupState& s, const char* format, const std::string& value) {
    std::fprintf(s.io.out, format, value.c_str());
}

std::string ask(SetupState& s, const char* prompt) {
    say(s, prompt);
    // Prompts end without a line feed and could otherwise stay in the buffer while the program
    // waits.
    std::fflush(s.io.out);
    std::optional<std::string> word = s.answers.next_word();
    // The end of the input has to end the program: callers repeat a question until the answer
    // suits them, and would never get one.
    if (!word) {
        say(s, "\n\nNo more answers - installation abandoned.\n\n");
        throw ExitRequest{kIncomplete};
    }
    return *word;
}

bool is_directory(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ask_drive(SetupState& s) {
    for (;;) {
        say(s, "\nPlease enter the drive letter (e.g. C) on which TAMBRIX\n");
        say(s, "PLOT is to be stored.\n\n");
        DriveChoice drive = choose_drive(ask(s, "Enter drive letter ----> "), s.io.env);
        // An empty problem marks an accepted drive; otherwise its text is shown and the question
        // comes again.
        if (drive.problem.empty()) return drive.root;
        say(s, drive.problem.c_str());
    }
}

std::string ask_directory(SetupState& s) {
    for (;;) {
        say(s, "\nPlease enter the name of the directory (omit the drive\n");
        say(s, "specification) in which TAMBRIX PLOT is to be stored\n");
        say(s, "(e.g. TB-PLOT or TAMBRIX\\PLOT).\n\n");
        std::string answer = ask(s, "Enter directory name ----> ");
        std::string problem = directory_answer_problem(answer);
        if (problem.empty()) return answer;
        say(s, problem.c_str());
    }
}

void choose_target(SetupState& s) {
    for (;;) {
        const std::string root = ask_drive(s);
        const std::string directory = ask_directory(s);
        s.target = join_target(root, directory);
        say(s, "\n\nRequired TAMBRIX PLOT storage directory is :\n\n");
        say_with(s, "      %s\n\n", s.target);
        // Any answer but yes starts over with both the drive and the directory.
        if (is_yes(ask(s, "Is this correct (y/n) ? "))) return;
    }
}

void make_target_directory(SetupState& s) {
    if (is_directory(s.target)) return;
    say(s, "\nRequested directory does not exist. Do you wish\n");
    say(s, "to create it ?\n\n");
    std::fprintf(s.io.out, "Create new directory %s (y/n) ? ", s.target.c_str());
    std::fflush(s.io.out);
    // The prompt contains the path and is already printed, so ask gets an empty one and just reads
    // the word.
    if (!is_yes(ask(s, ""))) {
        say(s, "\n\nCreation permission denied.\n");
        say(s, "Program returning to DOS\n\n");
        // Declining is the user's own decision and ends with status 0; a directory that cannot be
        // made ends with kIncomplete.
        throw ExitRequest{0};
    }
    std::error_code ec;
    std::filesystem::create_directories(s.target, ec);
    // The directory itself is checked as well as the error code, because the copies that follow
    // depend on it being there.
    if (ec || !is_directory(s.target)) {
        say_with(s, "\n\nError creating directory %s\n", s.target);
        say(s, "Program aborted - returning to DOS.\n\n");
        throw ExitRequest{kIncomplete};
    }
}

void ask_variants(SetupState& s) {
    say(s, "\nAre you using TAMBRIX PLOT with TAMBRIX 8800\n");
    say(s, "Version 8.8.2. or later ?\n\n");
    // In all three questions an answer that does not begin with y or Y counts as no. Three such
    // answers select tb-plot.lib and tb-plot.fnt and add tb-plot.cfg to the plan.
    s.choices.later_host = is_yes(ask(s, "Version 8.8.2 or later (y/n) ? "));
    say(s, "\nAre you installing TAMBRIX PLOT on the fileserver\n");
    say(s, "of a Local Area Network (LAN) ?\n\n");
    s.choices.lan_server = is_yes(ask(s, "LAN fileserver Installation (y/n) ? "));
    say(s, "\nDo you wish to use the Danish/Norwegian\n");
    say(s, "character set ?\n\n");
    s.choices.national_font = is_yes(ask(s, "Danish/Norwegian character set (y/n) ? "));
}

// Where the distribution file NAME is: the distribution directory, else the
// data directory beside it.
std::string located(const SetupState& s, const std::string& name) {
    // The data directory wins only when the name is absent from the first directory and present in
    // the second. When neither has it, the path in the distribution directory is returned, so the
    // caller still has to test it.
    struct stat st{};
    if (!s.data_source.empty() && ::stat((s.source + name).c_str(), &st) != 0 &&
        ::stat((s.data_source + name).c_str(), &st) == 0)
        return s.data_source + name;
    return s.source + name;
}

std::vector<std::string> members_of(const SetupState& s, const std::string& pattern) {
    std::vector<std::string> names = group_members(s.source, pattern);
    if (!s.data_source.empty()) {
        // A name found in both directories is listed once, or it would be copied twice; located
        // then picks the one in the distribution directory.
        for (std::string& name : group_members(s.data_source, pattern))
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
        std::sort(names.begin(), names.end());
    }
    return names;
}

void copy_one(SetupState& s, const std::string& name, const std::string& installed_as, bool keep_existing) {
    const CopyOutcome outcome =
        install_file(located(s, name), s.target, installed_as.empty() ? name : installed_as, keep_existing,
                     s.io.umask_bits);
    // kept_existing counts as success and prints nothing.
    if (outcome.result == CopyResult::failed) {
        say_with(s, "\nError copying %s\n", outcome.error);
        ++s.failed_files;
    }
}

void copy_files(SetupState& s) {
    for (const PlanEntry& entry : install_plan(s.choices)) {
        if (is_group(entry)) {
            const std::vector<std::string> members = members_of(s, entry.source);
            // An empty group is mentioned but not counted as a failure, whatever the entry's
            // required flag says.
            if (members.empty()) {
                say_with(s, "\nNo files %s on the distribution disk - none installed.\n", entry.source);
            }
            for (const std::string& name : members) copy_one(s, name, "", entry.keep_existing);
            continue;
        }
        struct stat st{};
        // This comes before the search for the source, so that an existing tb-plot.cfg is passed
        // over without a message even when the distribution has none. The name looked up is the
        // source's, which fits because the plan's one keep_existing entry is installed under that
        // name.
        if (entry.keep_existing && ::lstat((s.target + "/" + entry.source).c_str(), &st) == 0) continue;
        if (::stat(located(s, entry.source).c_str(), &st) != 0) {
            if (entry.required) {
                say_with(s, "\nFile %s is missing from the distribution disk.\n", entry.source);
                ++s.failed_files;
            } else {
                say_with(s, "\nFile %s is not on the distribution disk - not installed.\n", entry.source);
            }
            continue;
        }
        copy_one(s, entry.source, entry.installed_as, entry.keep_existing);
    }
}

void print_instructions(SetupState& s) {
    say(s, "\n\nTAMBRIX PLOT installation is now complete. Please add\n");
    say_with(s, "the directory %s to your PATH (see DOS manual), if it is\n", s.target);
    say(s, "not already referenced. TAMBRIX 1100 Version 3.1.5 users\n");
    say_with(s, "should also now copy the file hostlink from %s to their\n", s.target);
    say(s, "TAMBRIX working directory (to facilitate use of the *PLOT\n");
    say(s, "command).\n");
}

int dialogue(SetupState& s) {
    say(s, "\n\nTAMBRIX PLOT Version 2.2 Installation Program.\n");
    say(s, "Copies the TAMBRIX PLOT programs and data files into a\n");
    say_with(s, "directory of your choice, from the distribution disk %s\n", s.source);
    // Tested before the first question, so that nobody answers them all for a source that cannot
    // be used.
    if (!is_directory(s.source)) {
        say_with(s, "\nThe distribution disk %s cannot be read.\n\n", s.source);
        return kIncomplete;
    }
    choose_target(s);
    make_target_directory(s);
    ask_variants(s);
    copy_files(s);
    if (s.failed_files > 0) {
        std::fprintf(s.io.out, "\n\nTAMBRIX PLOT installation is incomplete: %d file(s) could not be installed in %s\n\n",
                     s.failed_files, s.target.c_str());
        return kIncomplete;
    }
    print_instructions(s);
    return 0;
}

}  // namespace

std::string distribution_directory(const EnvLookup& env) {
    const char* setting = env("TB_DIST");
    // An empty TB_DIST counts as unset. Otherwise the program's own directory is taken:
    // /opt/tb/setup gives /opt/tb, while a bare name gives an empty string, which run_setup turns
    // into "./".
    if (setting && *setting) return setting;
    const std::string self = running_program();
    return self.empty() ? std::string(".") : std::filesystem::path(self).parent_path().string();
}

std::string distribution_data_directory(const EnvLookup& env) {
    // With TB_DIST set that directory alone is searched: the empty result switches off the second
    // lookup in located and members_of.
    const char* setting = env("TB_DIST");
    if (setting && *setting) return {};
    return installed_data_directory(running_program());
}

int run_setup(SetupIo& io, const std::string& source_directory, const std::string& data_directory) {
    std::string source = source_directory.empty() ? std::string("./") : source_directory;
    // File names are appended directly, so /dist has to become /dist/. The empty string was
    // replaced above because back() needs at least one character.
    if (source.back() != '/') source.push_back('/');
    std::string data_source = data_directory;
    if (!data_source.empty() && data_source.back() != '/') data_source.push_back('/');
    SetupState s{io, AnswerReader(io.in), std::move(source), std::move(data_source), {}, {}, 0};
    int status;
    try {
        status = dialogue(s);
    } catch (const ExitRequest& request) {
        // No other exception type is caught here; anything else passes to the caller, without the
        // flush below.
        status = request.status;
    }
    std::fflush(io.out);
    return status;
}

}  // namespace tb
