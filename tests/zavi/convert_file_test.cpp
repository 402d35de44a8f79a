// tb-vaze's call: the host file in, the DAD file of the same base name out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "zavi/convert_file.hpp"
#include "zavi/option_block.hpp"
#include "zavi_fixture.hpp"

using namespace tb::zavi;

namespace {

namespace fs = std::filesystem;

std::FILE* host_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return std::fopen(path.c_str(), "r");
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ZaviConvertFile, DadFileNames) {
    EXPECT_EQ(dad_file_name("PLOT.TBX"), "PLOT.dad");
    EXPECT_EQ(dad_file_name("plot"), "plot.dad");
    EXPECT_EQ(dad_file_name("plot.v2.tbx"), "plot.dad");
    // A full stop in a directory name is not the file's extension.
    EXPECT_EQ(dad_file_name("./plot.tbx"), "./plot.dad");
    EXPECT_EQ(dad_file_name("runs.1991/plot.tbx"), "runs.1991/plot.dad");
}

TEST(ZaviConvertFile, ConvertsIntoAnOpenDadFileAndClosesTheHostFile) {
    fs::create_directories("cf");
    const std::string text = "GLO 0 100 50\nPE  2\nLI  10 10 20 10\nEN\n";
    tb::zavi::ConversionJob job;
    job.host = host_file("cf/plot.tbx", text);
    ASSERT_NE(job.host, nullptr);
    std::fseek(job.host, 7, SEEK_SET);  // the converter rewinds
    job.plot_file_name = "cf/plot.tbx";
    job.sheet_width = 100;
    job.sheet_height = 50;
    const tb::zavi::ConversionOutcome out = convert_zavi_job(job);
    ASSERT_TRUE(out.converted);
    EXPECT_EQ(job.host, nullptr);
    EXPECT_EQ(job.plot_file_name, "cf/plot.dad");
    ASSERT_GE(out.dad_fd, 0);
    // Open for update at its end, the placeholder first.
    const std::string bytes = file_bytes("cf/plot.dad");
    EXPECT_EQ(::lseek(out.dad_fd, 0, SEEK_CUR), static_cast<off_t>(bytes.size()));
    EXPECT_EQ(::fcntl(out.dad_fd, F_GETFL) & O_ACCMODE, O_RDWR);
    EXPECT_EQ(bytes, convert_host_text(text, test::settings_for(text)).dad);
    ::close(out.dad_fd);
}

// A file far bigger than the read buffer and the output chunks converts to
// the same bytes as in memory; text blocks and look-aheads cross the edges.
TEST(ZaviConvertFile, BigFileConvertsAsInMemory) {
    std::string text = "GLO 0 420 297\nPE  2\n";
    for (int i = 0; i < 40000; ++i) {
        const std::string n = std::to_string(i % 400);
        text += "LI  " + n + " 10 " + n + " 20\n";
        if (i % 50 == 0) text += "PO  10 " + n + " 2 0 0\nLI  a text line\nEN text\n";
        if (i % 333 == 0) text += "SY  " + n + " 30 " + std::to_string(i % 20) + "\n";
        if (i % 5000 == 4999) text += "PA  " + std::to_string(i / 5000 + 2) + "\n";
    }
    fs::create_directories("cf");
    tb::zavi::ConversionJob job;
    job.host = host_file("cf/big.tbx", text);
    job.plot_file_name = "cf/big.tbx";
    job.sheet_width = 420;
    job.sheet_height = 297;
    const tb::zavi::ConversionOutcome out = convert_zavi_job(job);
    ASSERT_TRUE(out.converted);
    ::close(out.dad_fd);
    const std::string dad = file_bytes("cf/big.dad");
    EXPECT_GT(dad.size(), 4 * tb::zavi::DadOutput::kSinkChunk);
    EXPECT_TRUE(dad == convert_host_text(text, test::settings_for(text)).dad);
}

TEST(ZaviConvertFile, ProgressGoesToTheConsoleOnlyWithTheDisplayFlag) {
    fs::create_directories("cf");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    {
        tb::Console console(fds[0], fds[1]);
        for (int flag : {0, 1}) {
            tb::zavi::ConversionJob job;
            job.console = &console;
            job.display_flag = flag;
            job.host = host_file("cf/p.tbx", "GLO 0 10 10\n");
            job.plot_file_name = "cf/p.tbx";
            const tb::zavi::ConversionOutcome out = convert_zavi_job(job);
            ASSERT_TRUE(out.converted);
            ::close(out.dad_fd);
        }
    }
    ::close(fds[1]);
    std::string shown;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) shown.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    EXPECT_EQ(shown,
              "\n\nConverting plotfile from U.P.F.F. format\nto B.P.S. format.\n\n    0 records processed.\r"
              "Processing Complete.      ");
}

TEST(ZaviConvertFile, FileThatCannotBeCreated) {
    tb::zavi::ConversionJob job;
    job.host = host_file("cf_host.tbx", "GLO 0 10 10\n");
    job.plot_file_name = "no/such/dir/plot.tbx";
    const tb::zavi::ConversionOutcome out = convert_zavi_job(job);
    EXPECT_FALSE(out.converted);
    EXPECT_EQ(job.host, nullptr);
    EXPECT_EQ(out.exit_status, 2);
    EXPECT_EQ(out.messages, (std::vector<std::string>{"Failed to create output file no/such/dir/plot.dad\n.",
                                                      "Plot aborted.\n"}));
}

// A conversion that fails on the way leaves an earlier DAD file as it was
// and no temporary file behind. The write is made to fail by a file size
// limit, in a child process so that the limit does not reach other tests.
TEST(ZaviConvertFile, FailedConversionKeepsTheEarlierDadFile) {
    fs::remove_all("keep");
    fs::create_directories("keep");
    std::ofstream("keep/plot.dad", std::ios::binary) << "an earlier plot";
    std::string big = "GLO 0 1000 1000\n";
    for (int i = 0; i < 20000; ++i) big += "LI  " + std::to_string(i % 900) + " 0 5 " + std::to_string(i % 7) + "\n";
    std::ofstream("keep/plot.tbx", std::ios::binary) << big;

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit{100000, 100000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        tb::zavi::ConversionJob job;
        job.host = std::fopen("keep/plot.tbx", "r");
        job.plot_file_name = "keep/plot.tbx";
        job.sheet_width = job.sheet_height = 1000;
        const tb::zavi::ConversionOutcome out = convert_zavi_job(job);
        const bool as_expected =
            !out.converted && out.messages.size() == 2 &&
            out.messages[0] == "Failed to write output file keep/plot.dad: File too large\n" &&
            out.messages[1] == "Plot aborted.\n";
        ::_exit(as_expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(file_bytes("keep/plot.dad"), "an earlier plot");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator("keep")) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"plot.dad", "plot.tbx"}));
}

// A good conversion replaces the earlier file, keeping its mode, and leaves
// no temporary file behind.
TEST(ZaviConvertFile, ConversionReplacesTheEarlierDadFile) {
    fs::remove_all("again");
    fs::create_directories("again");
    std::ofstream("again/plot.dad", std::ios::binary) << "an earlier plot";
    fs::permissions("again/plot.dad", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string text = "GLO 0 100 50\nLI  1 1 2 2\n";
    tb::zavi::ConversionJob job;
    job.host = host_file("again/plot.tbx", text);
    job.plot_file_name = "again/plot.tbx";
    job.sheet_width = 100;
    job.sheet_height = 50;
    const tb::zavi::ConversionOutcome out = convert_zavi_job(job);
    ASSERT_TRUE(out.converted);
    ::close(out.dad_fd);
    EXPECT_EQ(file_bytes("again/plot.dad"), convert_host_text(text, test::settings_for(text)).dad);
    EXPECT_EQ(fs::status("again/plot.dad").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator("again"), fs::directory_iterator{}), 2);
}

// An option block at the head of the file is read as COM lines: its month
// names are known, its lines draw nothing and the file is not changed.
TEST(ZaviOptionBlock, IsFoundUpToItsEndLineAndReadAsComments) {
    const std::string text =
        "PAG 2\r\nMON JANFEBMRZAPRMAIJUNJULAUGSEPOKTNOVDEZ\nDEV 1 SCREEN 0 0\nEND\nGLO 0 10 10\nLI  1 1 2 2\nEN\n";
    HostText host(text);
    const OptionBlock block = hide_option_block(host);
    EXPECT_EQ(block.lines, 4);
    EXPECT_EQ(block.end, text.find("GLO"));
    ASSERT_TRUE(block.month_names);
    EXPECT_EQ(*block.month_names, "JANFEBMRZAPRMAIJUNJULAUGSEPOKTNOVDEZ");
    std::string line, seen;
    while (host.read_line(line)) seen += line;
    EXPECT_EQ(seen, "COM  \nCOM" + std::string(37, ' ') + "\nCOM" + std::string(13, ' ') +
                        "\nCOM\nGLO 0 10 10\nLI  1 1 2 2\nEN\n");

    // Converted from a file, the block draws nothing: the same records as
    // the file without it.
    fs::create_directories("cf");
    tb::zavi::ConversionJob job;
    job.host = host_file("cf/linked.tbx", text);
    job.plot_file_name = "cf/linked.tbx";
    job.sheet_width = job.sheet_height = 10;
    const tb::zavi::ConversionOutcome out = convert_zavi_job(job);
    ASSERT_TRUE(out.converted);
    ::close(out.dad_fd);
    const std::string plain = "GLO 0 10 10\nLI  1 1 2 2\nEN\n";
    EXPECT_EQ(file_bytes("cf/linked.dad"), convert_host_text(plain, test::settings_for(plain)).dad);
    EXPECT_EQ(file_bytes("cf/linked.tbx"), text);

    // Without an END line before the sheet line, or with a line too long to
    // be read whole before it, there is no block.
    for (const std::string& other : {std::string("PAG 2\nGLO 0 10 10\nEND\n"),
                                     "PAG 2\nCOM " + std::string(300, 'x') + "\nEND\nGLO 0 10 10\n"}) {
        HostText no_block(other);
        EXPECT_EQ(find_option_block(no_block).lines, 0);
        no_block.read_line(line);
        EXPECT_EQ(line, "PAG 2\n");
    }
}

}  // namespace
