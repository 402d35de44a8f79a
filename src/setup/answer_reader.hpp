// Answers to the installer's questions: single words separated by blanks or
// line ends, read as far as the word needs, so that several answers may stand
// on one line and blank lines are skipped.
#pragma once
#include <cstdio>
#include <optional>
#include <string>

namespace tb {

class AnswerReader {
public:
    explicit AnswerReader(std::FILE* in) : in_(in) {}

    // The next word; nothing at the end of the input.
    std::optional<std::string> next_word();

private:
    std::FILE* in_;
};

// Yes/no answers: only the first character counts, y or Y meaning yes.
bool is_yes(const std::string& answer);

}  // namespace tb
