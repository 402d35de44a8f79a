#include "setup/answer_reader.hpp"

namespace tb {

namespace {

bool is_blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::optional<std::string> AnswerReader::next_word() {
    int c = std::fgetc(in_);
    while (c != EOF && is_blank(c)) c = std::fgetc(in_);
    if (c == EOF) return std::nullopt;
    std::string word;
    while (c != EOF && !is_blank(c)) {
        word.push_back(static_cast<char>(c));
        c = std::fgetc(in_);
    }
    // The blank that ended the word is used up, as a line end is by a prompt.
    return word;
}

bool is_yes(const std::string& answer) {
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

}  // namespace tb
