// tb-vaze's call: the host file in, the DAD file of the same base name out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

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
    tb::frontend::ConversionJob job;
    job.host = host_file("cf/plot.tbx", text);
    ASSERT_NE(job.host, nullptr);
    std::fseek(job.host, 7, SEEK_SET);  // the converter rewinds
    job.plot_file_name = "cf/plot.tbx";
    job.sheet_width = 100;
    job.sheet_height = 50;
    const tb::frontend::ConversionOutcome out = convert_zavi_job(job);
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

TEST(ZaviConvertFile, ProgressGoesToTheConsoleOnlyWithTheDisplayFlag) {
    fs::create_directories("cf");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    {
        tb::Console console(fds[0], fds[1]);
        for (int flag : {0, 1}) {
            tb::frontend::ConversionJob job;
            job.console = &console;
            job.display_flag = flag;
            job.host = host_file("cf/p.tbx", "GLO 0 10 10\n");
            job.plot_file_name = "cf/p.tbx";
            const tb::frontend::ConversionOutcome out = convert_zavi_job(job);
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
    tb::frontend::ConversionJob job;
    job.host = host_file("cf_host.tbx", "GLO 0 10 10\n");
    job.plot_file_name = "no/such/dir/plot.tbx";
    const tb::frontend::ConversionOutcome out = convert_zavi_job(job);
    EXPECT_FALSE(out.converted);
    EXPECT_EQ(job.host, nullptr);
    EXPECT_EQ(out.exit_status, 0);
    EXPECT_EQ(out.messages, (std::vector<std::string>{"Failed to create output file no/such/dir/plot.dad\n.",
                                                      "Plot aborted.\n"}));
}

TEST(ZaviConvertFile, DadFileThatCannotBeWrittenIsRemoved) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    fs::create_directories("cf");
    fs::remove("cf/full.dad");
    fs::create_symlink("/dev/full", "cf/full.dad");
    tb::frontend::ConversionJob job;
    job.host = host_file("cf/full.tbx", "GLO 0 100 50\nLI  0 0 1 1\n");
    job.plot_file_name = "cf/full.tbx";
    const tb::frontend::ConversionOutcome out = convert_zavi_job(job);
    EXPECT_FALSE(out.converted);
    EXPECT_EQ(out.messages, (std::vector<std::string>{"Failed to write output file cf/full.dad: No space left on device\n",
                                                      "Plot aborted.\n"}));
    EXPECT_FALSE(fs::exists(fs::symlink_status("cf/full.dad")));
}

TEST(ZaviOptionBlock, IsBlankedUpToItsEndLine) {
    std::string text = "PAG 2\r\nMON JANFEBMRZAPRMAIJUNJULAUGSEPOKTNOVDEZ\nDEV 1 SCREEN 0 0\nEND\nGLO 0 10 10\nEN\n";
    const OptionBlock block = blank_option_block(text);
    EXPECT_EQ(block.lines, 4);
    ASSERT_TRUE(block.month_names);
    EXPECT_EQ(*block.month_names, "JANFEBMRZAPRMAIJUNJULAUGSEPOKTNOVDEZ");
    EXPECT_EQ(text, "COM  \r\nCOM" + std::string(37, ' ') + "\nCOM" + std::string(13, ' ') +
                        "\nCOM\nGLO 0 10 10\nEN\n");
    // Without an END line before the sheet line nothing is touched.
    std::string plain = "PAG 2\nGLO 0 10 10\nEND\n";
    EXPECT_EQ(blank_option_block(plain).lines, 0);
    EXPECT_EQ(plain, "PAG 2\nGLO 0 10 10\nEND\n");
}

}  // namespace
